#pragma once

#include "EngineBase.h"
#include "source/dsp/kernels/StereoFilters.h"
#include "source/dsp/primitives/ControlSmoother.h"
#include "source/dsp/primitives/NumericRules.h"
#include "source/dsp/primitives/OutputLowPass.h"
#include "source/dsp/primitives/Phase.h"
#include "source/dsp/primitives/Prewarp.h"
#include "source/dsp/primitives/Rates.h"
#include "source/dsp/primitives/SecondOrderSection.h"
#include "source/dsp/primitives/SwitchRamp.h"

#include <array>

// Second-order all-pass with poles at radius R and angle w, that is
// (R^2 + c z^-1 + z^-2) / (1 + c z^-1 + R^2 z^-2) with c = -2 R cos w, built as a normalised
// lattice: two plane rotations around two unit delays. The rotations keep the signal energy
// whatever the coefficients do from one sample to the next, so a fast sweep inside the
// phaser's feedback loop cannot pump energy into it (the direct form can, and at tempo-synced
// rates of a few hertz with high feedback it grows without bound).
//
// Sample is a float, or a vector that runs one section per lane (both channels).
template <typename Sample>
struct BasicSweptAllPass
{
    Sample d1 {}, d2 {};

    void clear() noexcept { d1 = d2 = Sample {}; }

    // k1, c1: reflection of the inner first-order stage and its cosine; k2, c2: the outer stage.
    Sample process (Sample x, Sample k1, Sample c1, Sample k2, Sample c2) noexcept
    {
        const Sample w = c2 * x - k2 * d2;
        const Sample y = k2 * x + c2 * d2;
        const Sample g = k1 * w + c1 * d1;
        d1 = c1 * w - k1 * d1;
        d2 = g;
        return y;
    }
};

struct SweptAllPass : BasicSweptAllPass<float>
{
    struct Coeffs
    {
        float k1 = 0.0f, c1 = 1.0f;   // inner first-order stage: reflection and its cosine
        float k2 = 0.0f, c2 = 1.0f;   // outer stage

        // One section's coefficients; the engine computes the same four sections at a time.
        static Coeffs make (float radius, float angle) noexcept;
    };

    using BasicSweptAllPass<float>::process;
    float process (float x, const Coeffs& k) noexcept { return process (x, k.k1, k.c1, k.k2, k.c2); }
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
    // The sections' coefficients are computed four at a time; the spare lanes repeat the last.
    static constexpr int laneCount = (sectionCount + 3) / 4 * 4;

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

    // Frames over which the sections' coefficients are interpolated at an LFO rate (Hz) and a
    // sample rate: at 48 kHz 16 / LFO rate, at most 32, and every frame from 16 Hz on; fewer in
    // proportion at higher sample rates.
    static int interpolationSpan (float lfoRate, float sampleRate) noexcept;

private:
    // The cascade runs in double precision, both channels in the two lanes of one vector: left
    // in lane 0, right in lane 1. At high rates the low sections' poles sit so close to the unit
    // circle that single-precision rounding inside the lattice is heard as noise about 75 dB
    // down; in double it is gone, at the same cost per instruction.
    using Wide = double __attribute__ ((vector_size (16)));
    using Frame = engine::stereo::Frame;

    // Cascade stage s holds left section s (while there is one) and right section s; past the
    // left's last section its lane repeats the right's coefficients, and its result is not used.
    struct Stage
    {
        Wide k1, c1, k2, c2;
    };

    using Stages = std::array<Stage, rightSectionCount>;

    // The coefficients of every cascade stage at a sweep value and Q, computed in full.
    void computeSections (float sweep, float smoothedQ, Stages& into) const noexcept;

    // 2 pi f / fs of each section at a sweep value.
    void computeAngles (float sweep, float* angles) const noexcept;

    // Moves the stages one frame along their span; on its last frame they take its end exactly.
    void stepSpan() noexcept;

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

    Stages stages {};
    std::array<BasicSweptAllPass<Wide>, rightSectionCount> allPass;
    Wide cascadeOutput {};

    // The sweep moves slowly against the sample rate, so the coefficients (ten exponentials and
    // ten cosines) are computed in full only at the ends of spans of frames and interpolated
    // linearly inside them: `stages` steps by `spanSteps` towards `spanEnd`, which it takes on
    // the span's last frame. While Q glides, on the first frame after a clear and at fast rates
    // every frame is computed in full.
    Stages spanEnd {}, spanSteps {};
    int spanFramesLeft = 0;           // frames of the current span after the current one
    double spanIncrement = 0.0;       // the phase increment the span was planned with

    engine::BasicSecondOrderSection<Wide> highPass;
    engine::stereo::OutputLowPass lowPass;
};
