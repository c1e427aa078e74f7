#include <gtest/gtest.h>

#include "source/dsp/primitives/ControlSmoother.h"
#include "source/dsp/primitives/CrossfadingDelay.h"
#include "source/dsp/primitives/DelayRing.h"
#include "source/dsp/primitives/Lagrange5.h"
#include "source/dsp/primitives/OutputLowPass.h"
#include "source/dsp/primitives/Phase.h"
#include "source/dsp/primitives/Rates.h"
#include "source/dsp/primitives/RememberedValue.h"
#include "source/dsp/primitives/SwitchRamp.h"
#include "source/dsp/primitives/Transposer.h"
#include "source/dsp/primitives/SampleBounds.h"

#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

namespace
{
// Magnitude of the output low-pass at `frequency`, from its impulse response.
double lowPassMagnitude (const std::vector<float>& impulseResponse, double frequency, double fs)
{
    std::complex<double> sum;
    for (size_t n = 0; n < impulseResponse.size(); ++n)
        sum += (double) impulseResponse[n] * std::polar (1.0, -2.0 * M_PI * frequency * (double) n / fs);
    return std::abs (sum);
}

std::vector<float> lowPassImpulseResponse (float fs, size_t length)
{
    engine::OutputLowPassCoeffs coeffs;
    coeffs.set (fs);
    engine::OutputLowPass filter;

    std::vector<float> response (length);
    for (size_t n = 0; n < length; ++n)
        response[n] = filter.process (n == 0 ? 1.0f : 0.0f, coeffs);
    return response;
}
} // namespace

TEST (OutputLowPass, StableAndPassingTheAudibleBandAtEveryRate)
{
    for (float fs : { 8000.0f, 11025.0f, 16000.0f, 22050.0f, 32000.0f, 44000.0f, 44100.0f, 48000.0f,
                      88200.0f, 96000.0f, 176400.0f, 192000.0f })
    {
        const auto response = lowPassImpulseResponse (fs, 1 << 15);

        double tailEnergy = 0.0;
        for (size_t n = response.size() - 2000; n < response.size(); ++n)
            tailEnergy += (double) response[n] * response[n];

        EXPECT_LT (tailEnergy, 1.0e-12) << fs << ": the impulse response must die away";

        // Flat where the ear listens: within 0.1 dB at 1 kHz, within 1 dB up to 0.3 fs (or 16 kHz).
        EXPECT_NEAR (20.0 * std::log10 (lowPassMagnitude (response, 1000.0, fs)), 0.0, 0.1) << fs;
        const double upper = std::min (16000.0, 0.3 * fs);
        EXPECT_NEAR (20.0 * std::log10 (lowPassMagnitude (response, upper, fs)), 0.0, 1.0) << fs << " at " << upper;
    }
}

TEST (OutputLowPass, KeepsTheDesignedCutoffAbove44kHz)
{
    EXPECT_EQ (engine::outputLowPassCutoff (44100.0f), 22000.0f);
    EXPECT_EQ (engine::outputLowPassCutoff (192000.0f), 22000.0f);
    EXPECT_FLOAT_EQ (engine::outputLowPassCutoff (44000.0f), 0.45f * 44000.0f);

    // Butterworth: -3 dB at the cutoff.
    const auto response = lowPassImpulseResponse (96000.0f, 1 << 14);
    EXPECT_NEAR (20.0 * std::log10 (lowPassMagnitude (response, 22000.0, 96000.0)), -3.01, 0.05);
}

TEST (DelayRing, LagrangeReadIsExactFromTwoSamplesAndOneLateBelow)
{
    engine::DelayRing<64> ring;
    uint32_t w = 0;
    for (; w < 40; ++w)
        ring.write (w, (float) w);   // the value written is its own index
    --w;                             // the sample just written

    // A ramp is reproduced exactly by the interpolator: the read lands at w - d.
    for (float d : { 2.0f, 2.5f, 3.25f, 7.0f, 10.9f })
        EXPECT_NEAR (ring.readLagrange5 (w, d, 30), (float) w - d, 1.0e-3f) << d;

    // Below 1.999995 the integer part rounds towards zero while the fraction comes from the
    // floor: the read lands one sample later (about, where a tap would reach before the write).
    for (float d : { 0.0f, 1.5f })
        EXPECT_NEAR (ring.readLagrange5 (w, d, 30), (float) w - d - 1.0f, 1.0e-3f) << d;
    EXPECT_NEAR (ring.readLagrange5 (w, 0.5f, 30), (float) w - 1.5f, 0.02f);

    // Taps beyond the limit read the limit; nonsense delays stay inside the ring.
    EXPECT_NEAR (ring.readLagrange5 (w, 1000.0f, 30), (float) w - 30.0f, 1.0e-3f);
    EXPECT_TRUE (std::isfinite (ring.readLagrange5 (w, std::numeric_limits<float>::quiet_NaN(), 30)));
    EXPECT_TRUE (std::isfinite (ring.readLagrange5 (w, -1.0e9f, 30)));
}

// A Lagrange read whose delay holds, taken for a run of frames at once, gives each frame what a
// read at that frame gives: short delays (one sample late), long ones, clamped ones, and runs that
// cross the ring's end.
TEST (DelayRing, LagrangeReadOverFramesGivesEachFramesReadBits)
{
    engine::DelayRing<256> ring;
    const uint32_t first = 0xFFFFFF40u;   // the frames' counters wrap, and so do the ring indices
    for (uint32_t w = first - 300; w != first + 200; ++w)
        ring.write (w, std::sin (0.1f * (float) (w & 1023u)) + 0.25f);

    for (float delay : { 0.0f, 0.7f, 1.999f, 2.0f, 2.5f, 37.25f, 120.0f, 190.6f, 260.0f })
    {
        SCOPED_TRACE (delay);
        engine::Lagrange5Read read;
        read.set (delay, 200);

        std::vector<float> frames (180);
        read.readFrames (ring, first, (int) frames.size(), frames.data());

        for (size_t j = 0; j < frames.size(); ++j)
            ASSERT_EQ (frames[j], read.read (ring, first + (uint32_t) j)) << j;
    }
}

TEST (DelayRing, IndicesWrapWithTheUnsignedCounter)
{
    engine::DelayRing<16> ring;
    uint32_t w = 0xFFFFFFF0u;

    for (int i = 0; i < 40; ++i, ++w)
        ring.write (w, (float) i);

    --w;
    EXPECT_EQ (ring.read (w, 0), 39.0f);
    EXPECT_EQ (ring.read (w, 15), 24.0f);
    EXPECT_FLOAT_EQ (ring.readLinear (w, 2.25, 15), 36.75f);
}

// The transposer phase follows X <- fmod(X + 1 - ratio + 1024, 1024), to double rounding, and
// stays within the window, whatever the ratio: slow and fast, up and down, and beyond a window
// per sample.
TEST (Transposer, PhaseFollowsTheWindowFormulaAndStaysInsideIt)
{
    for (double ratio : { 1.0, 1.0594630943592953, 0.9438743126816935, 1.0000001, 0.9999999, 3.0, -0.5, 2500.0, -3000.0 })
    {
        SCOPED_TRACE (ratio);
        double phase = 0.0, expected = 0.0;

        for (int i = 0; i < 20000; ++i)
        {
            phase = engine::advanceTransposer (phase, ratio);
            expected = std::fmod (expected + 1.0 - ratio + 1024.0, 1024.0);
            if (expected < 0.0)
                expected += 1024.0;

            ASSERT_GE (phase, 0.0) << i;
            ASSERT_LT (phase, 1024.0) << i;
            // Both wrap at the same steps, but a value a hair either side of a wrap may land
            // at the other end of the window.
            const double distance = std::abs (phase - expected);
            ASSERT_LT (std::min (distance, 1024.0 - distance), 1.0e-9) << i;
            expected = phase;   // each step from the same phase
        }
    }

    EXPECT_EQ (engine::advanceTransposer (0.0, 1.0 + 1.0e-15), 0.0) << "a hair below 0 wraps to 0, not 1024";
    EXPECT_EQ (engine::advanceTransposer (std::numeric_limits<double>::quiet_NaN(), 1.0), 0.0);
}

// A transposer reading at its own phase skips the clamps that its phase never needs: every
// phase that advanceTransposer can leave, from either end of the window, reads the same bits.
TEST (DelayRing, TransposerReadAtItsPhaseGivesTheClampedReadsBits)
{
    auto ring = std::make_unique<engine::DelayRing<4096>>();
    uint32_t w = 0xFFFFF000u;   // the counter wraps during the fill
    for (int i = 0; i < 8192; ++i, ++w)
        ring->write (w, std::sin (0.37f * (float) i) + 0.001f * (float) (i % 97));
    --w;

    std::vector<double> phases { 0.0, 1.0e-9, 0.5, 9.999, 10.0, 511.25, 1023.0, 1023.999999, 1024.0 };
    double phase = 0.0;
    for (int i = 0; i < 3000; ++i)
        phases.push_back (phase = engine::advanceTransposer (phase, i % 2 == 0 ? 1.0594630943592953 : 0.9438743126816935));

    for (double p : phases)
    {
        const float weight = engine::transposerWeight (p);
        EXPECT_EQ (engine::transposerReadAtPhase (*ring, w, p, weight), engine::transposerRead (*ring, w, p, weight)) << p;
    }
}

TEST (CrossfadingDelay, MovesToANewTapWithoutAJump)
{
    engine::DelayRing<256> ring;
    engine::CrossfadingDelay read;
    const float step = 0.1f;   // ten samples per move

    std::vector<float> out;
    for (uint32_t w = 0; w < 200; ++w)
    {
        ring.write (w, (float) w);
        out.push_back (read.read (ring, w, w < 100 ? 20.0f : 50.0f, step, 255.0f));
    }

    // Settled on delay 20, then on delay 50, crossfading in between.
    EXPECT_FLOAT_EQ (out[90], 70.0f);
    EXPECT_FLOAT_EQ (out[199], 149.0f);

    for (size_t i = 31; i < out.size(); ++i)
        EXPECT_LE (std::abs (out[i] - out[i - 1]), 4.01f) << i;
}

// At rest a crossfading read stands on one tap; the taps it keeps for a block read what it reads,
// at either end of a move (position 0 after the first, 1 after the second).
TEST (CrossfadingDelay, ReadAtRestReadsWhatTheReadReads)
{
    engine::DelayRing<256> ring;
    engine::CrossfadingDelay read;
    uint32_t w = 0;
    for (; w < 256; ++w)
        ring.write (w, std::sin (0.3f * (float) w));

    for (float target : { 20.0f, 50.0f, 7.0f })
    {
        SCOPED_TRACE (target);
        for (int i = 0; i < 40; ++i, ++w)
        {
            ring.write (w, std::sin (0.3f * (float) w));
            read.read (ring, w, target, 0.1f, 255.0f);
        }

        ASSERT_TRUE (read.restsAt (target));
        const auto rest = read.rest (255.0f);
        ring.write (w, 0.5f);
        EXPECT_EQ (engine::CrossfadingDelay::readAtRest (ring, w, rest), read.read (ring, w, target, 0.1f, 255.0f));
        ++w;
    }
}

// A remembered value is computed again only when a key changes, and every time for a key that
// is not a number (which equals nothing, itself included).
TEST (RememberedValue, ComputesAgainOnlyWhenAKeyChanges)
{
    engine::RememberedValue<float, 2> remembered;
    int computed = 0;
    auto get = [&] (float a, float b) { return remembered.get ({ a, b }, [&] { ++computed; return a * b; }); };

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct { float a, b; int expectedCount; float expectedValue; } steps[] {
        { 2.0f, 3.0f, 1, 6.0f }, { 2.0f, 3.0f, 1, 6.0f }, { 2.0f, 4.0f, 2, 8.0f },
        { 2.0f, 4.0f, 2, 8.0f }, { nan, 4.0f, 3, nan }, { nan, 4.0f, 4, nan }, { 2.0f, 4.0f, 5, 8.0f },
    };

    for (const auto& step : steps)
    {
        const float value = get (step.a, step.b);
        EXPECT_EQ (computed, step.expectedCount);
        if (std::isnan (step.expectedValue))
            EXPECT_TRUE (std::isnan (value));
        else
            EXPECT_EQ (value, step.expectedValue);
    }
}

TEST (Ramps, MoveByAtMostOneStepAndLandOnTheTarget)
{
    EXPECT_FLOAT_EQ (engine::rampTowards (0.0f, 1.0f, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ (engine::rampTowards (0.9f, 1.0f, 0.25f), 1.0f);
    EXPECT_FLOAT_EQ (engine::rampTowards (1.0f, 0.0f, 0.25f), 0.75f);
    EXPECT_FLOAT_EQ (engine::rampTowards (0.1f, 0.0f, 0.25f), 0.0f);

    EXPECT_FLOAT_EQ (engine::cutoffBelowNyquist (7000.0f, 8000.0f), 3600.0f);
    EXPECT_FLOAT_EQ (engine::cutoffBelowNyquist (7000.0f, 48000.0f), 7000.0f);
}

TEST (Ramps, SwitchesTakeTenMillisecondsAtEveryRate)
{
    for (float fs : { 8000.0f, 44100.0f, 48000.0f, 192000.0f })
    {
        float r = 0.0f;
        int steps = 0;
        while (r < 1.0f && steps < 100000)
        {
            r = engine::rampTowards (r, 1.0f, engine::switchRampStep (fs));
            ++steps;
        }
        EXPECT_NEAR ((float) steps, 0.01f * fs, 1.0f) << fs;
    }
}

// The float one-pole stalls a hair short of its target; the landing form ends exactly on it,
// after following the same course while it moves.
TEST (ControlSmoother, LandingFollowsTheSameCourseAndEndsOnTheTarget)
{
    for (float target : { 1.0f, 0.125893f, 3.981072f, 3.162278e-4f })   // 0, -18, +12 and -70 dB
    {
        SCOPED_TRACE (target);
        const float pole = engine::smootherPole (48000.0f);
        engine::ControlSmoother landing;
        float plain = landing.value = 0.7f;

        for (int i = 0; i < 2000; ++i)
        {
            plain = pole * plain + (1.0f - pole) * target;
            ASSERT_EQ (landing.process (target, pole), plain) << i;
        }

        for (int i = 0; i < 100000; ++i)
        {
            plain = pole * plain + (1.0f - pole) * target;
            landing.process (target, pole);
        }

        EXPECT_EQ (landing.value, target);
        EXPECT_LE (std::abs (plain - target), 1.0e-4f * std::max (1.0f, target));
    }
}

// At high rates the steps near the target are smallest, and the plain recursion stalls furthest
// from it (2.6e-4 short of a Q of 2 at 192 kHz). The landing form reaches every target exactly at
// every rate, within the time the recursion needs to get that close, and stays there.
TEST (ControlSmoother, LandingSettlesExactlyOnEveryTargetAtEveryRate)
{
    for (int rate : { 8000, 22050, 44100, 48000, 96000, 192000, 384000 })
        for (float target : { 0.5f, 2.0f, 40.0f, 0.99f, -0.99f, 1.0f, 0.17f, 0.0f })
            for (float start : { 0.0f, -1.0f, 3.0f })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, from " << start << " to " << target);
                const float fs = engine::clampedRate (rate);
                const float pole = engine::smootherPole (fs);
                engine::ControlSmoother smoother;
                smoother.value = start;

                // 24 time constants take any start here to within float resolution of any target
                // but 0, which 90 take to the subnormal numbers.
                const int settle = (int) (90.0f * fs / 44.1f);
                for (int i = 0; i < settle && ! smoother.holds (target); ++i)
                    smoother.process (target, pole);

                ASSERT_EQ (smoother.value, target);
                ASSERT_TRUE (smoother.holds (target));

                for (int i = 0; i < 1000; ++i)
                    ASSERT_EQ (smoother.process (target, pole), target) << i;
            }
}

// A step taken from the target itself can round an ulp away from it; the landing form stays, so
// it never swings between the two.
TEST (ControlSmoother, LandingStaysOnATargetThatAStepWouldLeave)
{
    const float pole = engine::smootherPole (48000.0f);
    float restless = 0.0f;

    for (float t = 0.01f; t < 100.0f && restless == 0.0f; t *= 1.001f)
        if (pole * t + (1.0f - pole) * t != t)
            restless = t;

    ASSERT_NE (restless, 0.0f) << "every target tried is a fixed point of the plain step";

    engine::ControlSmoother smoother;
    smoother.value = restless;

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (smoother.process (restless, pole), restless) << i;
}

TEST (Phases, StayInsideZeroToOneAndKeepMovingAtTheSlowestRates)
{
    double phase = 0.0;
    const double increment = 0.001 / 192000.0;   // 0.001 Hz at 192 kHz

    for (int i = 0; i < 1000000; ++i)
        phase = engine::advancePhase (phase, increment);

    EXPECT_NEAR (phase, 1000000 * increment, 1.0e-12);
    EXPECT_EQ (engine::advancePhase (0.75, 0.5), 0.25);
    EXPECT_EQ (engine::advancePhase (0.5, std::numeric_limits<double>::quiet_NaN()), 0.0);
}

TEST (Phases, FramesBeforeTheWrapCountThisFrameAndStopAtTheLimit)
{
    struct Row
    {
        double phase, increment;
        int limit, frames;
    };

    for (const auto& row : { Row { 0.0, 0.1, 32, 10 },      // 0, 0.1 .. 0.9, then 1.0 wraps
                             Row { 0.955, 0.01, 32, 5 },    // 0.955 .. 0.995, then 1.005 wraps
                             Row { 0.999, 0.01, 32, 1 },    // the next frame wraps
                             Row { 0.0, 1.0e-6, 32, 32 },   // far from it: the limit
                             Row { 0.5, 0.0, 32, 32 },      // a phase that stands still
                             Row { 0.055, -0.01, 32, 6 },   // backwards: 0.055 .. 0.005, then below 0
                             Row { 0.0, -0.01, 32, 1 } })
    {
        EXPECT_EQ (engine::framesBeforeWrap (row.phase, row.increment, row.limit), row.frames)
            << row.phase << " by " << row.increment;
    }
}

TEST (SampleBounds, NaNInfinityAndMagnitudesAboveTheBoundAreBeyondItAndNothingElse)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float largest = std::numeric_limits<float>::max();

    const std::tuple<const char*, float, float, bool> cases[] {
        { "the bound itself", 1000.0f, 1000.0f, false },
        { "minus the bound", -1000.0f, 1000.0f, false },
        { "just above the bound", std::nextafter (1000.0f, 2000.0f), 1000.0f, true },
        { "just below minus the bound", -std::nextafter (1000.0f, 2000.0f), 1000.0f, true },
        { "zero and minus zero", -0.0f, 0.0f, false },
        { "a denormal within", std::numeric_limits<float>::denorm_min(), 1000.0f, false },
        { "NaN", nan, 1000.0f, true },
        { "NaN with the sign bit", -nan, 1000.0f, true },
        { "infinity", inf, largest, true },
        { "minus infinity", -inf, largest, true },
        { "the largest float", -largest, largest, false },
    };

    for (const auto& [name, sample, bound, beyond] : cases)
    {
        // Alone, and as the last of a longer block, which the compiler handles in vectors.
        std::vector<float> block (67, 0.0f);
        block.back() = sample;
        EXPECT_EQ (anySampleBeyond (&sample, 1, bound), beyond) << name;
        EXPECT_EQ (anySampleBeyond (block.data(), (int) block.size(), bound), beyond) << name;
    }

    EXPECT_FALSE (anySampleBeyond (nullptr, 0, 0.0f));
}
