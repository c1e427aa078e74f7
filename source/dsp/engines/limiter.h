#pragma once

#include "EngineBase.h"
#include "source/dsp/primitives/DelayRing.h"
#include "source/dsp/primitives/Rates.h"

// Look-ahead of the output limiter: 2 ms of the clamped rate, truncated (384 samples at most).
int limiterLookAheadSamples (int sampleRate);

// Mono look-ahead peak limiter with a ceiling of 0.99: a held peak, smoothed by an attack pole
// and a release envelope, scales the signal delayed by the look-ahead.
//
// The smoothing lets a few samples through above the ceiling: after a step the attack has 2 ms
// to close the gain, which leaves it about 0.2 % open, and a held peak that runs out while a
// louder stretch is still in the look-ahead lets the envelope fall under it. Every output
// sample is therefore held to the ceiling as well, which changes only those samples.
class limiterDSP : public EngineBase<limiterDSP, 1, 1>
{
public:
    static constexpr float ceiling = 0.99f;

    // A sample held to -ceiling..ceiling, NaN passed as it is (as the vector form does).
    static float heldToCeiling (float sample) noexcept
    {
        return sample < -ceiling ? -ceiling : (ceiling < sample ? ceiling : sample);
    }
    static constexpr int ringSize = 512;

    void buildUserInterface (UI* ui) override;
    void instanceConstants (int rate) override;
    void instanceResetUserInterface() override {}
    void instanceClear() override;
    void metadata (Meta* m) override;
    using dspFaust::compute;
    void compute (int count, float** inputs, float** outputs) override;

    int getLookAhead() const noexcept { return lookAhead; }

    // Runs two limiters prepared at the same rate over a stereo pair in one pass, one per lane
    // of a vector: each does what its own compute does, step for step, so the output is the
    // same to the last bit, while the two envelope recursions overlap instead of following
    // each other. Either channel may be processed in place. Limiters prepared at different
    // rates run one after the other.
    static void computePair (limiterDSP& left, limiterDSP& right, int count, float* leftSamples, float* rightSamples);

private:
    // The limiter's recursion over a block, for one limiter or for two prepared alike
    // (LimiterFrames.h).
    template <bool pair>
    static void computeFrames (limiterDSP& left, limiterDSP& right, int count, const float* inLeft, float* outLeft,
                               const float* inRight, float* outRight) noexcept;

    // computeFrames for a pair, in place, compiled with AVX2 (LimiterAvx2.cpp).
    static void computePairFramesAvx2 (limiterDSP& left, limiterDSP& right, int count, float* leftSamples,
                                       float* rightSamples) noexcept;

    // constants
    int lookAhead = 0;
    float attackPole = 0.0f, holdSamples = 0.0f, releasePole = 0.0f;

    // state
    engine::DelayRing<ringSize> ring;
    uint32_t writeCounter = 0;
    float heldPeak = 0.0f;
    int holdCounter = 0;
    float envelope1 = 0.0f, envelope2 = 0.0f;
};
