#include <gtest/gtest.h>

#include "source/dsp/primitives/Rates.h"
#include "source/dsp/engines/Notches.h"
#include "tests/support/ControlTreeRecorder.h"
#include "tests/support/EngineRender.h"

#include <limits>
#include <memory>
#include <random>

namespace
{
constexpr int kRate = 48000;
constexpr float kTwoPi = 6.28318531f;

// An initialised phaser with its registry.
struct NotchesRig
{
    notchesDSP engine;
    ControlTreeRecorder registry;

    explicit NotchesRig (int rate = kRate)
    {
        engine.buildUserInterface (&registry);
        engine.init (rate);
    }

    void set (const std::string& name, float value)
    {
        ASSERT_NE (registry.getZone (name), nullptr) << name;
        registry.setParamValue (name, value);
    }

    float meter (const std::string& label) const { return *registry.getZone (label); }

    StereoSignal run (const StereoSignal& input) { return renderStereo (engine, input); }
    StereoSignal run (const Signal& both) { return run (StereoSignal { both, both }); }
    void runSilence (size_t frames) { run (silence (frames)); }
};

const std::string kBypass = "/NimbraNotches/BYPASS";
const std::string kMix = "/NimbraNotches/Controls/Mix";
const std::string kFeedback = "/NimbraNotches/Controls/Feedback";
const std::string kSpeed = "/NimbraNotches/Controls/Speed";
const std::string kGain = "/NimbraNotches/Controls/LeftGain";
const std::string kQ = "/NimbraNotches/Controls/Q";

float meterFor (float hz, float fs) { return kTwoPi * hz / fs; }
} // namespace

//==============================================================================
// Control tree

TEST (NotchesControls, DeclaresTheTreeTheMappingAddresses)
{
    NotchesRig rig;

    const std::vector<ExpectedItem> expected {
        { "/NimbraNotches", "vbox", 0, 0, 0, 0, "", "" },
        { kBypass, "checkbutton", 0, 0, 0, 0, "0", "" },
        { "/NimbraNotches/Controls", "hbox", 0, 0, 0, 0, "1", "" },
        { kMix, "hslider", 50, 0, 100, 1, "0", "" },
        { kFeedback, "hslider", 17, -99, 99, 1, "1", "" },
        { kSpeed, "hslider", 0.04f, 0.001f, 0.5f, 0.0001f, "2", "" },
        { kGain, "hslider", 0, -48, 48, 1, "5", "" },
        { kQ, "hslider", 0.70710677f, 0.1f, 40, 0.1f, "6", "" },
        { "/NimbraNotches/Meters", "vbox", 0, 0, 0, 0, "2", "" },
    };

    ASSERT_EQ (rig.registry.items.size(), expected.size() + 10u);

    for (size_t i = 0; i < expected.size(); ++i)
        expectDeclared (rig.registry.items[i], expected[i]);

    EXPECT_EQ (rig.registry.find (kQ)->metadata.at ("scale"), "log");

    const char* meters[] { "LPhase0", "LPhase1", "LPhase2", "LPhase3",
                           "RPhase0", "RPhase1", "RPhase2", "RPhase3", "RPhase4", "RPhase5" };
    for (size_t i = 0; i < 10; ++i)
    {
        const auto& item = rig.registry.items[expected.size() + i];
        expectDeclared (item, { std::string ("/NimbraNotches/Meters/") + meters[i], "hbargraph", 0, 0, 2, 0, "", "" });
        EXPECT_EQ (rig.registry.getZone (meters[i]), item.zone) << "bare label reaches the read-out";
    }
}

//==============================================================================
// Signal path

// Mix 0 at 0 dB: the output is the input through the shared 22 kHz low-pass, whatever the
// phaser does.
TEST (NotchesSignal, MixZeroPassesTheInputThroughTheLowPassOnly)
{
    for (float feedback : { -99.0f, 17.0f, 99.0f })
    {
        NotchesRig rig;
        rig.set (kMix, 0.0f);
        rig.set (kGain, 0.0f);
        rig.set (kFeedback, feedback);
        rig.runSilence (kRate);   // the gain smoother settles at 1

        const Signal noise = whiteNoise (8192, 7);
        const StereoSignal out = rig.run (StereoSignal { noise, whiteNoise (8192, 8) });

        const Signal expected = outputLowPassed (noise, (float) kRate);

        // The gain smoother settles within a few 1e-5 of 1 in single precision.
        EXPECT_LT (maxDifference (out.left, expected), 1e-4f) << "feedback " << feedback;
    }
}

// The smoothers land exactly on their targets at every rate (at 192 kHz the plain recursion stalls
// furthest short of them): once they have, Mix 0 at 0 dB is the low-passed input to the bit.
TEST (NotchesSignal, SmoothersLandOnTheirTargetsAtEveryRate)
{
    for (int rate : { 22050, 44100, 48000, 96000, 192000 })
    {
        SCOPED_TRACE (rate);
        NotchesRig rig (rate);
        rig.set (kMix, 0.0f);
        rig.set (kGain, 0.0f);
        rig.set (kFeedback, 99.0f);
        rig.set (kQ, 2.0f);
        rig.runSilence ((size_t) rate);   // 44 time constants of the smoothers

        const Signal noise = whiteNoise (4096, 9);
        const StereoSignal out = rig.run (StereoSignal { noise, noise });

        EXPECT_EQ (out.left, outputLowPassed (noise, engine::clampedRate (rate)));
    }
}

// The mix is a linear blend of the dry path and the high-passed cascade: Mix 50 is the mean of
// Mix 0 and Mix 100 at every frame, so Mix 100 carries the cascade alone.
TEST (NotchesSignal, MixBlendsDryAndHighPassedCascadeLinearly)
{
    const Signal noise = whiteNoise (24000, 3);
    auto renderAt = [&] (float mix) {
        NotchesRig rig;
        rig.set (kMix, mix);
        return rig.run (noise);
    };

    const StereoSignal dry = renderAt (0.0f), half = renderAt (50.0f), wet = renderAt (100.0f);

    for (size_t i = 0; i < noise.size(); ++i)
    {
        ASSERT_NEAR (half.left[i], 0.5f * (dry.left[i] + wet.left[i]), 1e-5f) << i;
        ASSERT_NEAR (half.right[i], 0.5f * (dry.right[i] + wet.right[i]), 1e-5f) << i;
    }
}

TEST (NotchesSignal, MixHundredIsTheHighPassedAllPassCascade)
{
    // DC: the dry path would pass it, the 120 Hz high-pass removes it.
    {
        NotchesRig rig;
        rig.set (kMix, 100.0f);
        const StereoSignal out = rig.run (constantSignal (kRate, 1.0f));
        EXPECT_LT (peakOf (slice (out.left, kRate / 2, kRate)), 1e-3f);
        EXPECT_LT (peakOf (slice (out.right, kRate / 2, kRate)), 1e-3f);
    }

    // Without feedback the cascade is all-pass: a 2 kHz tone keeps its level.
    {
        NotchesRig rig;
        rig.set (kMix, 100.0f);
        rig.set (kFeedback, 0.0f);
        rig.set (kSpeed, 0.001f);
        const Signal tone = sine (kRate, 2000.0, kRate);
        const StereoSignal out = rig.run (tone);
        const float expected = rmsOf (slice (tone, kRate / 2, kRate));
        EXPECT_NEAR (rmsOf (slice (out.left, kRate / 2, kRate)), expected, 0.02f * expected);
        EXPECT_NEAR (rmsOf (slice (out.right, kRate / 2, kRate)), expected, 0.02f * expected);
    }
}

// BYPASS crossfades linearly to the dry input over 1024 frames. At -48 dB the wet part is
// small enough to leave the ramp itself visible: out = r + (1 - r)^2 g for a DC input of 1.
TEST (NotchesSignal, BypassRampsLinearlyToTheDryInputIn1024Frames)
{
    NotchesRig rig;
    rig.set (kMix, 0.0f);
    rig.set (kGain, -48.0f);
    rig.run (constantSignal (kRate, 1.0f));

    rig.set (kBypass, 1.0f);
    const StereoSignal ramp = rig.run (constantSignal (2048, 1.0f));
    const float g = std::pow (10.0f, -2.4f);

    for (size_t k = 0; k < 1024; ++k)
    {
        const float r = (float) (k + 1) / 1024.0f;
        ASSERT_NEAR (ramp.left[k], r + (1.0f - r) * (1.0f - r) * g, 2e-5f) << k;
    }

    // Once the ramp has finished the output is the input, bit for bit.
    const Signal noise = whiteNoise (4096, 11);
    const StereoSignal bypassed = rig.run (StereoSignal { noise, noise });
    EXPECT_EQ (bypassed.left, noise);
    EXPECT_EQ (bypassed.right, noise);

    // Releasing it ramps back the same way.
    rig.set (kBypass, 0.0f);
    const StereoSignal back = rig.run (constantSignal (1024, 1.0f));
    EXPECT_NEAR (back.left[511], 0.5f + 0.25f * g, 1e-4f);
}

//==============================================================================
// LFO

// At Speed 0.04 the sweep value o falls from 1 to 0 in 12.5 s and rises back in another
// 12.5 s; LPhase0 shows 2 pi (300 + 14000 o) / fs.
TEST (NotchesLfo, SweepPeriodIsTwentyFiveSecondsAtSpeed004)
{
    NotchesRig rig;
    rig.set (kSpeed, 0.04f);

    struct Point { double seconds; float sweep; };
    const Point points[] { { 0.0, 1.0f }, { 6.25, 0.25f }, { 12.5, 0.0f }, { 18.75, 0.25f }, { 25.0, 1.0f } };

    size_t framesDone = 0;
    for (const auto& p : points)
    {
        // Compute up to and including the frame at this time.
        const size_t frame = (size_t) (p.seconds * kRate);
        rig.runSilence (frame + 1 - framesDone);
        framesDone = frame + 1;

        SCOPED_TRACE (p.seconds);
        EXPECT_NEAR (notchesDSP::sweepValue (rig.engine.lfoPhase()), p.sweep, 1e-5f);
        EXPECT_NEAR (rig.meter ("LPhase0"), meterFor (300.0f + 14000.0f * p.sweep, kRate), 1e-5f);
        EXPECT_NEAR (rig.meter ("RPhase5"), meterFor (50.0f + 900.0f * p.sweep, kRate), 1e-5f);
    }
}

TEST (NotchesLfo, FirstFrameAfterClearUsesTheHighestCentres)
{
    NotchesRig rig;
    rig.set (kSpeed, 0.5f);

    auto expectTopOfSweep = [&] {
        rig.runSilence (1);
        EXPECT_EQ (rig.engine.lfoPhase(), 0.0);
        EXPECT_NEAR (rig.meter ("LPhase0"), meterFor (14300.0f, kRate), 1e-6f);
        EXPECT_NEAR (rig.meter ("RPhase0"), meterFor (16500.0f, kRate), 1e-6f);
        EXPECT_NEAR (rig.meter ("LPhase3"), meterFor (1030.0f, kRate), 1e-6f);
        EXPECT_NEAR (rig.meter ("RPhase1"), meterFor (13550.0f, kRate), 1e-6f);
    };

    expectTopOfSweep();

    rig.runSilence (kRate);   // half a period: the bottom of the sweep
    EXPECT_NEAR (rig.meter ("LPhase0"), meterFor (300.0f, kRate), 1e-4f);

    rig.engine.instanceClear();
    expectTopOfSweep();
}

// Centres that would pass Nyquist at low rates are held at 0.45 fs, so the sweep does not fold
// back on itself: at 32 kHz the right top centre of 16500 Hz becomes 14400 Hz.
TEST (NotchesLfo, CentresAreHeldBelowNyquistAtLowRates)
{
    NotchesRig rig (32000);
    rig.runSilence (1);
    EXPECT_NEAR (rig.meter ("RPhase0"), meterFor (14400.0f, 32000.0f), 1e-6f);
    EXPECT_NEAR (rig.meter ("LPhase0"), meterFor (14300.0f, 32000.0f), 1e-6f);
    EXPECT_NEAR (rig.meter ("RPhase1"), meterFor (13550.0f, 32000.0f), 1e-6f);
}

// In single precision a phase near 1 cannot take steps of 0.001 / 192000 and would stall; the
// double phase keeps the slowest sweep moving at every rate.
TEST (NotchesLfo, SlowestSpeedKeepsMovingAtEveryRate)
{
    for (int rate : { 8000, 11025, 22050, 32000, 44000, 44100, 48000, 96000, 192000, 384000 })
    {
        SCOPED_TRACE (rate);
        NotchesRig rig (rate);
        const double fs = engine::clampedRate (rate);

        // A fast sweep carries the phase near the end of its period, where float steps vanish.
        rig.set (kSpeed, (float) (0.9 * fs / 1000.0));
        rig.runSilence (1001);
        const double start = rig.engine.lfoPhase();
        ASSERT_NEAR (start, 0.9, 1e-3);

        rig.set (kSpeed, 0.001f);
        constexpr size_t frames = 4800;
        rig.runSilence (frames);

        const double expected = frames * ((double) 0.001f / fs);
        EXPECT_NEAR (rig.engine.lfoPhase() - start, expected, 1e-6 * expected);
    }
}

// The coefficients are computed in full at the ends of spans and interpolated inside them; a
// span covers less of the sweep the faster it moves and the higher the sample rate, and a fast
// sweep is computed in full every frame (a fixed span would smear a 12 Hz sweep audibly).
TEST (NotchesLfo, InterpolationSpanShrinksWithTheSweepRateAndTheSampleRate)
{
    struct Row
    {
        float lfoRate, sampleRate;
        int frames;
    };

    const float nan = std::numeric_limits<float>::quiet_NaN();

    for (const auto& row : { Row { 0.03f, 48000.0f, 32 },   // the card's default
                             Row { 0.5f, 48000.0f, 32 },    // the wheel's top
                             Row { 1.0f, 48000.0f, 16 },
                             Row { -1.0f, 48000.0f, 16 },   // a sweep running backwards
                             Row { 4.0f, 48000.0f, 4 },
                             Row { 8.0f, 48000.0f, 2 },
                             Row { 12.0f, 48000.0f, 1 },    // the fastest tempo division at 120 bpm
                             Row { 30.0f, 48000.0f, 1 },
                             Row { 0.03f, 192000.0f, 8 },
                             Row { 0.5f, 192000.0f, 8 },
                             Row { 1.0f, 192000.0f, 4 },
                             Row { 4.0f, 192000.0f, 1 },
                             Row { 1.0f, 24000.0f, 32 },
                             Row { 0.0f, 48000.0f, 32 },    // a sweep that stands still
                             Row { 0.0f, 192000.0f, 8 },
                             Row { nan, 48000.0f, 1 } })
    {
        EXPECT_EQ (notchesDSP::interpolationSpan (row.lfoRate, row.sampleRate), row.frames)
            << row.lfoRate << " Hz at " << row.sampleRate;
    }
}

//==============================================================================
// Stability and rates

// The lattice sections realise the all-pass of the direct form m = x - (c m1 + R^2 m2),
// y = R^2 m + c m1 + m2 with c = -2 R cos w, sample for sample while the coefficients stand.
TEST (NotchesAllPass, LatticeMatchesTheDirectFormWhileCoefficientsStand)
{
    struct Case { float radius, angle; };
    const Case cases[] { { 0.0f, 1.0f }, { 0.5f, 0.3f }, { 0.9f, 2.9f }, { 0.99f, 0.01f },
                         { 0.999996f, 0.0039f }, { 0.95f, 3.14159f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "R " << c.radius << " angle " << c.angle);
        const float a1 = -2.0f * c.radius * std::cos (c.angle), a2 = c.radius * c.radius;
        const auto coeffs = SweptAllPass::Coeffs::make (c.radius, c.angle);
        SweptAllPass lattice;
        float m1 = 0.0f, m2 = 0.0f;
        const Signal input = whiteNoise (2000, 41);

        for (size_t i = 0; i < input.size(); ++i)
        {
            const float m = input[i] - (a2 * m2 + a1 * m1);
            const float direct = a2 * m + a1 * m1 + m2;
            m2 = m1;
            m1 = m;
            ASSERT_NEAR (lattice.process (input[i], coeffs), direct, 2e-3f * (1.0f + std::abs (direct))) << i;
        }
    }
}

// The fault the lattice mends: with coefficients that change every sample, the direct form can
// gain energy, and inside a 99 % feedback loop it then grows without bound. The lattice keeps
// the energy of an impulse, however the coefficients move.
TEST (NotchesAllPass, LatticeKeepsEnergyUnderMovingCoefficients)
{
    SweptAllPass lattice;
    std::mt19937 generator (5);
    std::uniform_real_distribution<float> radius (0.9f, 0.99999f), angle (0.0f, 3.14159f);

    double energy = 0.0;
    for (int i = 0; i < 200000; ++i)
    {
        const float y = lattice.process (i == 0 ? 1.0f : 0.0f, SweptAllPass::Coeffs::make (radius (generator), angle (generator)));
        energy += (double) y * y;
    }
    energy += (double) lattice.d1 * lattice.d1 + (double) lattice.d2 * lattice.d2;

    EXPECT_NEAR (energy, 1.0, 1e-3);
}

// Over the whole Feedback and Q ranges, at the declared speeds and at tempo-synced rates (the
// mapping reaches 8 Hz at 120 bpm in sixteenths and 30 Hz at 300 bpm in sixteenth triplets),
// a second of full-scale noise stays bounded: the loop gain is at most 0.99 around a lossless
// cascade, and the sections' resonances peak near 20.
TEST (NotchesStability, BoundedOverFeedbackQAndSpeed)
{
    const Signal noiseL = whiteNoise (kRate, 21), noiseR = whiteNoise (kRate, 22);

    for (float feedback : { -99.0f, 99.0f })
        for (float q : { 0.1f, 0.5f, 2.0f, 40.0f })
            for (float speed : { 0.001f, 0.5f, 12.0f, 30.0f })
            {
                SCOPED_TRACE (testing::Message() << "feedback " << feedback << " Q " << q << " speed " << speed);
                NotchesRig rig;
                rig.set (kFeedback, feedback);
                rig.set (kQ, q);
                rig.set (kSpeed, speed);
                rig.set (kMix, 100.0f);
                const StereoSignal out = rig.run (StereoSignal { noiseL, noiseR });

                ASSERT_TRUE (allFinite (out.left) && allFinite (out.right));
                EXPECT_LT (std::max (peakOf (out.left), peakOf (out.right)), 40.0f);
                // No growth: the last quarter second is no louder than the whole.
                const float tail = rmsOf (slice (out.left, (size_t) (0.75 * kRate), kRate));
                EXPECT_LT (tail, 1.5f * rmsOf (out.left));
            }
}

TEST (NotchesStability, FiniteAtEveryRate)
{
    for (int rate : { 8000, 11025, 22050, 32000, 44000, 44100, 48000, 96000, 192000, 384000 })
        for (bool extreme : { false, true })
        {
            SCOPED_TRACE (testing::Message() << rate << (extreme ? " extreme" : " defaults"));
            const float kLoudestPeak = 40.0f * std::pow (10.0f, 24.0f / 20.0f);   // resonance peak at +24 dB
            NotchesRig rig (rate);
            if (extreme)
            {
                rig.set (kFeedback, 99.0f);
                rig.set (kQ, 2.0f);
                rig.set (kGain, 24.0f);
                rig.set (kSpeed, 30.0f);
                rig.set (kMix, 100.0f);
            }

            const size_t frames = (size_t) std::min (rate, 96000) / 2;
            const StereoSignal out = rig.run (StereoSignal { whiteNoise (frames, 5), whiteNoise (frames, 6) });
            ASSERT_TRUE (allFinite (out.left) && allFinite (out.right));
            EXPECT_LT (std::max (peakOf (out.left), peakOf (out.right)), extreme ? kLoudestPeak : 10.0f);
        }
}

//==============================================================================
// Lifecycle

TEST (NotchesLifecycle, ClearRestartsAndConstantsKeepState)
{
    const Signal noise = whiteNoise (9000, 31);
    const StereoSignal first { slice (noise, 0, 5000), slice (noise, 0, 5000) };
    const StereoSignal second { slice (noise, 5000, 9000), slice (noise, 5000, 9000) };

    NotchesRig fresh, cleared, reprepared, uninterrupted;
    const StereoSignal expectedFresh = fresh.run (second);

    cleared.run (first);
    cleared.engine.instanceClear();
    EXPECT_EQ (cleared.run (second).left, expectedFresh.left);

    uninterrupted.run (first);
    reprepared.run (first);
    reprepared.engine.instanceConstants (kRate);
    float* none[] { nullptr, nullptr };
    reprepared.engine.compute (0, none, none);   // an empty block changes nothing
    const StereoSignal expectedContinued = uninterrupted.run (second);
    const StereoSignal continued = reprepared.run (second);
    EXPECT_EQ (continued.left, expectedContinued.left);
    EXPECT_EQ (continued.right, expectedContinued.right);
    EXPECT_NE (continued.left, expectedFresh.left);
}
