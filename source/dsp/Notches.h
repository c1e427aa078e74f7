#pragma once

#include "EngineHelpers.h"
#include "EngineBase.h"

#include <array>

// Second-order all-pass with poles at radius R and angle w, that is
// (R^2 + c z^-1 + z^-2) / (1 + c z^-1 + R^2 z^-2) with c = -2 R cos w, built as a normalised
// lattice: two plane rotations around two unit delays. The rotations keep the signal energy
// whatever the coefficients do from one sample to the next, so a fast sweep inside the
// phaser's feedback loop cannot pump energy into it (the direct form can, and at tempo-synced
// rates of a few hertz with high feedback it grows without bound).
struct SweptAllPass
{
    struct Coeffs
    {
        float k1 = 0.0f, c1 = 1.0f;   // inner first-order stage: reflection and its cosine
        float k2 = 0.0f, c2 = 1.0f;   // outer stage

        static Coeffs make (float radius, float angle) noexcept;
    };

    float d1 = 0.0f, d2 = 0.0f;

    void clear() noexcept { d1 = d2 = 0.0f; }

    float process (float x, const Coeffs& k) noexcept
    {
        const float w = k.c2 * x - k.k2 * d2;
        const float y = k.k2 * x + k.c2 * d2;
        const float g = k.k1 * w + k.c1 * d1;
        d1 = k.c1 * w - k.k1 * d1;
        d2 = g;
        return y;
    }
};

// Stereo phaser: four second-order all-pass sections on the left, six on the right, swept
// together by one slow triangle LFO. The cascade feeds back on itself, is high-passed at 120 Hz
// and mixed with the dry signal, then a common gain, the 22 kHz output low-pass and a
// click-free bypass ramp follow.
class notchesDSP : public EngineBase<notchesDSP>
{
public:
    static constexpr int leftSectionCount = 4;
    static constexpr int rightSectionCount = 6;
    static constexpr int sectionCount = leftSectionCount + rightSectionCount;

    void buildUserInterface (UI* ui) override;
    void instanceConstants (int rate) override;
    void instanceResetUserInterface() override;
    void instanceClear() override;
    void metadata (Meta* m) override;
    using dspFaust::compute;
    void compute (int count, float** inputs, float** outputs) override;

    // LFO phase of the last computed frame, 0..1.
    double lfoPhase() const noexcept { return phase; }

    // Triangle sweep value (2 phase - 1)^2: 1 at the ends of the period, 0 in its middle.
    static float sweepValue (double phase) noexcept;

private:
    void updateSections (float sweep, float smoothedQ) noexcept;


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
    std::array<SweptAllPass::Coeffs, sectionCount> sectionCoeffs {};

    struct Channel
    {
        std::array<SweptAllPass, rightSectionCount> allPass;
        float cascadeOutput = 0.0f;
        engine::SecondOrderSection highPass;
        engine::OutputLowPass lowPass;

        void clear() noexcept;
    };

    std::array<Channel, 2> channels;
};
