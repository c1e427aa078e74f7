#pragma once

#include "EngineHelpers.h"
#include "dspFaust.h"

#include <array>

// Stereo phaser: four second-order all-pass sections on the left, six on the right, swept
// together by one slow triangle LFO. The cascade feeds back on itself, is high-passed at 120 Hz
// and mixed with the dry signal, then a common gain, the 22 kHz output low-pass and a
// click-free bypass ramp follow.
class notchesDSP : public dspFaust
{
public:
    static constexpr int leftSectionCount = 4;
    static constexpr int rightSectionCount = 6;
    static constexpr int sectionCount = leftSectionCount + rightSectionCount;

    int getNumInputs() override  { return 2; }
    int getNumOutputs() override { return 2; }
    void buildUserInterface (UI* ui) override;
    int getSampleRate() override { return sampleRate; }
    void init (int rate) override { instanceInit (rate); }
    void instanceInit (int rate) override;
    void instanceConstants (int rate) override;
    void instanceResetUserInterface() override;
    void instanceClear() override;
    dspFaust* clone() override { return new notchesDSP(); }
    void metadata (Meta* m) override;
    using dspFaust::compute;
    void compute (int count, float** inputs, float** outputs) override;

    // LFO phase of the last computed frame, 0..1.
    double lfoPhase() const noexcept { return phase; }

    // Triangle sweep value (2 phase - 1)^2: 1 at the ends of the period, 0 in its middle.
    static float sweepValue (double phase) noexcept;

private:
    void updateSections (float sweep, float smoothedQ) noexcept;

    int sampleRate = 0;

    // controls
    float bypass = 0.0f, mix = 0.0f, feedback = 0.0f, speed = 0.0f, gainDb = 0.0f, q = 0.0f;
    // read-outs: 2 pi f / fs of each section, left sections first
    std::array<float, sectionCount> phaseMeters {};

    // constants
    float fs = 1.0f, pole = 0.0f, inverseRate = 1.0f;
    engine::SecondOrderCoeffs highPassCoeffs;
    engine::OutputLowPassCoeffs lowPassCoeffs;

    // state
    bool lfoStarted = false;
    double phase = 0.0;
    engine::ControlSmoother smoothedQ, smoothedFeedback, smoothedMix, smoothedGain;
    float bypassRamp = 0.0f;
    std::array<engine::SecondOrderCoeffs, sectionCount> sectionCoeffs {};

    struct Channel
    {
        std::array<engine::SecondOrderSection, rightSectionCount> allPass;
        float cascadeOutput = 0.0f;
        engine::SecondOrderSection highPass;
        engine::OutputLowPass lowPass;

        void clear() noexcept;
    };

    std::array<Channel, 2> channels;
};
