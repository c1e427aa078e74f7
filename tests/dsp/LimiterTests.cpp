#include <gtest/gtest.h>

#include "source/dsp/engines/limiter.h"
#include "source/dsp/engines/MapUI.h"
#include "tests/support/EngineRender.h"

#include <cmath>

namespace
{
limiterDSP preparedLimiter (int rate)
{
    limiterDSP limiter;
    limiter.init (rate);
    return limiter;
}

// Per-sample gain of the limiter: the output over the input of L samples earlier.
float gainAt (const Signal& out, const Signal& in, size_t frame, int lookAhead)
{
    return out[frame] / in[frame - (size_t) lookAhead];
}
} // namespace

TEST (Limiter, LookAheadIsTwoMillisecondsOfTheClampedRate)
{
    struct Case { int rate, samples; };
    const Case cases[] { { 22050, 44 }, { 44100, 88 }, { 48000, 96 }, { 96000, 192 },
                         { 192000, 384 }, { 384000, 384 } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (limiterLookAheadSamples (c.rate), c.samples) << c.rate;
        limiterDSP limiter = preparedLimiter (c.rate);
        EXPECT_EQ (limiter.getLookAhead(), c.samples) << c.rate;
        EXPECT_EQ (limiter.getSampleRate(), c.rate) << "the stored rate is not clamped";
    }
}

TEST (Limiter, DeclaresNoControls)
{
    limiterDSP limiter;
    MapUI registry;
    limiter.buildUserInterface (&registry);
    EXPECT_TRUE (registry.getPathMap().empty());
    EXPECT_TRUE (registry.getLabelMap().empty());
    EXPECT_EQ (limiter.getNumInputs(), 1);
    EXPECT_EQ (limiter.getNumOutputs(), 1);
}

TEST (Limiter, QuietSignalPassesDelayedWithUnitGain)
{
    for (int rate : { 44100, 48000, 96000 })
    {
        SCOPED_TRACE (rate);
        limiterDSP limiter = preparedLimiter (rate);
        const int lookAhead = limiter.getLookAhead();
        const Signal out = renderMono (limiter, constantSignal (4000, 0.5f));

        EXPECT_EQ (peakOf (slice (out, 0, (size_t) lookAhead)), 0.0f) << "the ring starts silent";
        for (size_t i = (size_t) lookAhead; i < out.size(); ++i)
            ASSERT_EQ (out[i], 0.5f) << i;
    }
}

TEST (Limiter, SilenceGivesZeros)
{
    limiterDSP limiter = preparedLimiter (48000);
    const Signal out = renderMono (limiter, silence (10000));
    EXPECT_EQ (peakOf (out), 0.0f);
    EXPECT_TRUE (allFinite (out));
}

// A step from silence to 1.0 at 48 kHz reaches the output 96 samples later, when the attack
// has taken 97 steps: gain 0.99 / (1 - a^97) with a = exp(-1000 pi / 48000), about 0.992, which
// would let the step through at 0.992. The output is held to the ceiling instead, and then
// settles there.
TEST (Limiter, StepIsCaughtByTheLookAheadAndHeldToTheCeiling)
{
    constexpr size_t stepAt = 1000;
    Signal in = silence (stepAt);
    in.resize (stepAt + 48000, 1.0f);

    limiterDSP limiter = preparedLimiter (48000);
    const Signal out = renderMono (limiter, in, 128);

    EXPECT_EQ (peakOf (slice (out, 0, stepAt + 96)), 0.0f);

    const double attack = std::exp (-3141.5928 / 48000.0);
    EXPECT_GT (0.99 / (1.0 - std::pow (attack, 97.0)), 0.9917) << "the envelope alone leaves the gain open";
    EXPECT_EQ (out[stepAt + 96], limiterDSP::ceiling);

    for (size_t i = stepAt + 96; i < out.size(); ++i)
        ASSERT_LE (out[i], limiterDSP::ceiling) << i;
    EXPECT_NEAR (out.back(), 0.99f, 1e-6f);
}

// After a peak of 2 over a bed of 0.1 the gain stays at about 0.99 / 2 while the peak is held
// (0.1 s, capped at 19200 samples above 192 kHz), then recovers with the release pole: the
// envelope approaches the bed with a time constant of 1 / (2 pi) s.
TEST (Limiter, HoldsAPeakThenReleasesWithItsTimeConstant)
{
    struct Case { int rate; size_t holdSamples; };
    for (const Case c : { Case { 48000, 4800 }, Case { 384000, 19200 } })
    {
        SCOPED_TRACE (c.rate);
        const double fs = std::min (c.rate, 192000);
        constexpr size_t peakAt = 1000;
        Signal in = constantSignal (peakAt + c.holdSamples + (size_t) fs, 0.1f);
        in[peakAt] = 2.0f;

        limiterDSP limiter = preparedLimiter (c.rate);
        const int L = limiter.getLookAhead();
        const Signal out = renderMono (limiter, in);

        // Held: the gain stays reduced from shortly after the peak to the end of the hold.
        for (size_t i = peakAt + (size_t) (0.005 * fs); i <= peakAt + c.holdSamples; ++i)
            ASSERT_NEAR (gainAt (out, in, i, L), 0.495f, 0.002f) << i - peakAt;

        // Released: the envelope E = 0.99 / gain decays towards 0.1 by e^(-2 pi t).
        const size_t releaseStart = peakAt + c.holdSamples + 1;
        auto excess = [&] (double seconds) {
            const size_t i = releaseStart + (size_t) (seconds * fs);
            return 0.99 / gainAt (out, in, i, L) - 0.1;
        };
        EXPECT_GT (gainAt (out, in, releaseStart + (size_t) (0.02 * fs), L), 0.5f) << "recovering";
        EXPECT_NEAR (excess (0.06) / excess (0.01), std::exp (-2.0 * M_PI * 0.05), 0.01);
        // The envelope falls below the ceiling after about 0.12 s and the gain is back at 1.
        EXPECT_FLOAT_EQ (gainAt (out, in, releaseStart + (size_t) (0.2 * fs), L), 1.0f);
    }
}

// A reset of the processor only recomputes the limiter's constants: the ring, the held peak and
// the envelopes carry on.
TEST (Limiter, StateSurvivesConstants)
{
    Signal in = whiteNoise (20000, 9, 1.5f);
    limiterDSP uninterrupted = preparedLimiter (48000);
    limiterDSP reset = preparedLimiter (48000);

    const Signal expected = renderMono (uninterrupted, in);
    Signal first = renderMono (reset, slice (in, 0, 7000));
    reset.instanceConstants (48000);
    const Signal second = renderMono (reset, slice (in, 7000, in.size()));
    first.insert (first.end(), second.begin(), second.end());

    EXPECT_EQ (first, expected);
}

TEST (Limiter, KeepsNoisePeaksNearTheCeiling)
{
    limiterDSP limiter = preparedLimiter (48000);
    const Signal out = renderMono (limiter, whiteNoise (48000, 10, 4.0f));
    EXPECT_LT (peakOf (out), 1.0f);
    EXPECT_TRUE (allFinite (out));
}
