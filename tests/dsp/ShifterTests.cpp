#include <gtest/gtest.h>

#include "source/dsp/engines/Shifter.h"
#include "source/dsp/primitives/ThirdOrderButterworth.h"
#include "tests/support/ControlTreeRecorder.h"
#include "tests/support/EngineRender.h"

#include <array>
#include <memory>

namespace
{
constexpr int kRate = 48000;
constexpr float kTrim = 0.63095737f;   // -4 dB before the output low-pass

// An initialised widener (2 MiB of delay lines, so on the heap) with its registry.
struct ShifterRig
{
    std::unique_ptr<shifterDSP> engine = std::make_unique<shifterDSP>();
    ControlTreeRecorder registry;

    explicit ShifterRig (int rate = kRate)
    {
        engine->buildUserInterface (&registry);
        engine->init (rate);
    }

    void set (const std::string& name, float value)
    {
        ASSERT_NE (registry.getZone (name), nullptr) << name;
        registry.setParamValue (name, value);
    }

    StereoSignal run (const StereoSignal& input) { return renderStereo (*engine, input); }
    void runSilence (size_t frames) { run ({ silence (frames), silence (frames) }); }
};

Signal sum (const Signal& a, const Signal& b, float bWeight)
{
    Signal s (a.size());
    for (size_t i = 0; i < a.size(); ++i)
        s[i] = a[i] + bWeight * b[i];
    return s;
}

// Noise below about 500 Hz (third-order low-pass).
Signal bandLimitedNoise (size_t frames, uint32_t seed)
{
    engine::ThirdOrderCoeffs coeffs;
    coeffs.set (engine::prewarp (500.0f, (float) kRate));
    engine::ThirdOrderLowPass filter;
    Signal s = whiteNoise (frames, seed, 3.0f);
    for (auto& v : s)
        v = filter.process (v, coeffs);
    return s;
}

size_t indexOfPeak (const Signal& s)
{
    size_t best = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::abs (s[i]) > std::abs (s[best]))
            best = i;
    return best;
}
} // namespace

//==============================================================================
// Control tree

TEST (ShifterControls, DeclaresTheTreeWithItsInitialValues)
{
    ShifterRig rig;

    const std::vector<ExpectedItem> expected {
        { "/Shifter", "vbox", 0, 0, 0, 0, "", "" },
        { "/Shifter/Bypass", "checkbutton", 0, 0, 0, 0, "0", "" },
        { "/Shifter/Main", "hbox", 0, 0, 0, 0, "1", "" },
        { "/Shifter/Main/LShift", "hslider", 9, -50, 50, 1, "0", "" },
        { "/Shifter/Main/RShift", "hslider", -9, -50, 50, 1, "1", "" },
        { "/Shifter/Main/LDelay", "hslider", 10.8f, 0.5f, 100, 0.1f, "2", "ms" },
        { "/Shifter/Main/RDelay", "hslider", 9, 0.5f, 100, 0.1f, "3", "ms" },
        { "/Shifter/Main/Haas", "hslider", 100, 0, 100, 1, "4", "" },
        { "/Shifter/Main/Mix", "hslider", 100, 0, 100, 1, "5", "" },
        { "/Shifter/MicroPitch", "hbox", 0, 0, 0, 0, "1", "" },
        { "/Shifter/MicroPitch/FBToggle", "checkbutton", 0, 0, 0, 0, "", "" },
        { "/Shifter/MicroPitch/XTalkHaas", "hslider", 0, -100, 100, 0.1f, "0", "" },
        { "/Shifter/MicroPitch/XTalkShift", "hslider", 0, -100, 100, 0.1f, "1", "" },
        { "/Shifter/MicroPitch/Feedback", "hslider", 0, -50, 50, 0.1f, "3", "" },
        { "/Shifter/MicroPitch/FBXtalk", "hslider", 0, -50, 50, 0.1f, "4", "" },
        { "/Shifter/MicroPitch/Width", "hslider", 100, 0, 100, 1, "5", "" },
        { "/Shifter/Mixer", "vbox", 0, 0, 0, 0, "2", "" },
        { "/Shifter/Mixer/Levels", "hbox", 0, 0, 0, 0, "0", "" },
        { "/Shifter/Mixer/Levels/LeftDelay", "hslider", 100, -100, 100, 0.1f, "0", "" },
        { "/Shifter/Mixer/Levels/LeftShift", "hslider", 100, -100, 100, 0.1f, "1", "" },
        { "/Shifter/Mixer/Levels/RightDelay", "hslider", 100, -100, 100, 0.1f, "2", "" },
        { "/Shifter/Mixer/Levels/RightShift", "hslider", 100, -100, 100, 0.1f, "3", "" },
        { "/Shifter/Mixer/Pan", "hbox", 0, 0, 0, 0, "1", "" },
        { "/Shifter/Mixer/Pan/LeftDelay", "hslider", 100, -100, 100, 0.1f, "0", "" },
        { "/Shifter/Mixer/Pan/LeftShift", "hslider", -100, -100, 100, 0.1f, "1", "" },
        { "/Shifter/Mixer/Pan/RightDelay", "hslider", 100, -100, 100, 0.1f, "2", "" },
        { "/Shifter/Mixer/Pan/RightShift", "hslider", -100, -100, 100, 0.1f, "3", "" },
        { "/Shifter/Mixer/Out", "hbox", 0, 0, 0, 0, "2", "" },
        { "/Shifter/Mixer/Out/LEFT", "hslider", 0, -48, 48, 0.1f, "0", "" },
        { "/Shifter/Mixer/Out/RIGHT", "hslider", 0, -48, 48, 0.1f, "1", "" },
    };

    ASSERT_EQ (rig.registry.items.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        expectDeclared (rig.registry.items[i], expected[i]);
}

TEST (ShifterControls, BareMixerLabelsReachThePanControls)
{
    ShifterRig rig;
    const auto& r = rig.registry;

    for (const char* label : { "LeftDelay", "LeftShift", "RightDelay", "RightShift" })
    {
        SCOPED_TRACE (label);
        EXPECT_EQ (r.getZone (label), r.find (std::string ("/Shifter/Mixer/Pan/") + label)->zone);
        EXPECT_NE (r.getZone (label), r.find (std::string ("/Shifter/Mixer/Levels/") + label)->zone);
    }

    // The labels the mapping sets reach the Main and MicroPitch controls.
    for (const char* label : { "Mix", "LShift", "RShift", "Haas", "LDelay", "RDelay" })
        EXPECT_EQ (r.getZone (label), r.find (std::string ("/Shifter/Main/") + label)->zone) << label;
    for (const char* label : { "XTalkHaas", "XTalkShift" })
        EXPECT_EQ (r.getZone (label), r.find (std::string ("/Shifter/MicroPitch/") + label)->zone) << label;
    EXPECT_EQ (r.getZone ("Bypass"), r.find ("/Shifter/Bypass")->zone);

    // Panning both shift sources right by bare label leaves nothing on the left.
    rig.set ("LeftShift", 100.0f);
    rig.set ("RightShift", 100.0f);
    rig.runSilence (kRate / 2);
    const StereoSignal out = rig.run ({ whiteNoise (8192, 1), whiteNoise (8192, 2) });
    EXPECT_LT (peakOf (out.left), 1e-3f);
    EXPECT_GT (rmsOf (out.right), 0.3f);
}

//==============================================================================
// Signal path

// With the initial mixer (delay sources right, shift sources left, levels 100 %), Width and Mix
// at 100 % and no shift, the left output is twice the 1024-sample transposer delay of the input
// and the right output twice the Haas delay, both trimmed and low-passed. The cross-talks add
// the right input's delayed and shifted signals; at 0 the right input does not reach the wet
// outputs at all.
TEST (ShifterSignal, HaasRightAndShiftLeftWithCrossTalks)
{
    for (float crossTalk : { 0.0f, 100.0f })
    {
        SCOPED_TRACE (crossTalk);
        ShifterRig rig;
        rig.set ("LShift", 0.0f);
        rig.set ("RShift", 0.0f);
        rig.set ("LDelay", 10.0f);   // 480 samples
        rig.set ("RDelay", 9.0f);    // 432 samples
        rig.set ("XTalkHaas", crossTalk);
        rig.set ("XTalkShift", crossTalk);
        rig.runSilence (kRate);      // smoothers settle; without a shift the transposer stays at phase 0

        // The delay smoothers settle a few 1e-5 short of their targets in single precision, so
        // the Haas read lands some 0.05 samples early; slow noise keeps that error small.
        const Signal left = bandLimitedNoise (8192, 3);
        const Signal right = bandLimitedNoise (8192, 4);
        const StereoSignal out = rig.run ({ left, right });

        const float x = 0.01f * crossTalk;
        const Signal expectedLeft = outputLowPassed (sum (delayed (left, 1024), delayed (right, 1024), x), kRate, 2.0f * kTrim);
        const Signal expectedRight = outputLowPassed (sum (delayed (left, 480), delayed (right, 432), x), kRate, 2.0f * kTrim);

        EXPECT_LT (maxDifference (out.left, expectedLeft), 1e-3f);
        EXPECT_LT (rmsOf (sum (out.right, expectedRight, -1.0f)), 0.01f * rmsOf (expectedRight));
        EXPECT_GT (rmsOf (expectedRight), 0.1f);
    }
}

// The output weights fold the four-source mixer, the bus gains, the width, the mix and the trim
// into three weights per channel: fed the same signals, they give what the mixer as drawn gives.
struct MixerCase
{
    const char* name;
    std::array<float, shifterDSP::sourceCount> level, pan;   // fractions; pan as right-bus share
    float leftGain, rightGain, width, mix;
};

TEST (ShifterSignal, OutputWeightsGiveWhatTheMixerWidthAndMixGive)
{
    const MixerCase cases[] {
        { "initial mixer", { 1, 1, 1, 1 }, { 1, 0, 1, 0 }, 1.0f, 1.0f, 1.0f, 1.0f },
        { "centred, half width, half mix", { 1, 1, 1, 1 }, { 0.5f, 0.5f, 0.5f, 0.5f }, 1.0f, 1.0f, 0.5f, 0.5f },
        { "mono sum", { 0.3f, -0.7f, 1, 0.2f }, { 0.9f, 0.1f, 0.25f, 0.6f }, 1.0f, 1.0f, 0.0f, 1.0f },
        { "uneven gains, negative levels", { -1, 0.4f, -0.25f, 1 }, { 0.2f, 0.8f, 1, 0 }, 2.5f, 0.125f, 0.8f, 0.7f },
        { "dry only", { 1, 1, 1, 1 }, { 1, 0, 1, 0 }, 1.0f, 1.0f, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto w = shifter::outputWeights (c.level, c.pan, c.leftGain, c.rightGain, c.width, c.mix);

        for (const auto [xl, xr, h, sh] : { std::array<float, 4> { 0.5f, -0.25f, 0.75f, -0.4f }, { -1.0f, 1.0f, 0.1f, 0.9f } })
        {
            const std::array<float, shifterDSP::sourceCount> signal { h, sh, h, sh };
            float busLeft = 0.0f, busRight = 0.0f;
            for (size_t s = 0; s < signal.size(); ++s)
            {
                busLeft += c.level[s] * (1.0f - c.pan[s]) * signal[s];
                busRight += c.level[s] * c.pan[s] * signal[s];
            }
            busLeft *= c.leftGain;
            busRight *= c.rightGain;

            const float wideLeft = busLeft + busRight - c.width * busRight;
            const float wideRight = busLeft + busRight - c.width * busLeft;
            const float expectedLeft = kTrim * (xl * (1.0f - c.mix) + wideLeft * c.mix);
            const float expectedRight = kTrim * (xr * (1.0f - c.mix) + wideRight * c.mix);

            EXPECT_NEAR (w.dry * xl + w.haas[0] * h + w.shift[0] * sh, expectedLeft, 1e-6f);
            EXPECT_NEAR (w.dry * xr + w.haas[1] * h + w.shift[1] * sh, expectedRight, 1e-6f);
        }
    }
}

// Moving DELAY L: the Haas read glides to the new delay with a speed that starts from rest, so
// the pitch of what it reads bends instead of jumping. A slow ramp on the left input (the right
// one silent) shows the delay on the right output: out = 2 x trim x slope x (n - delay).
TEST (ShifterSignal, ADelayStepGlidesWithoutAJumpInSpeed)
{
    ShifterRig rig;
    rig.set ("LDelay", 10.0f);
    constexpr float slope = 1.0e-3f;
    const size_t change = kRate / 2, length = 3 * kRate / 2;

    Signal ramp (length);
    for (size_t i = 0; i < length; ++i)
        ramp[i] = slope * (float) i;

    const auto first = rig.run ({ slice (ramp, 0, change), silence (change) });
    rig.set ("LDelay", 25.0f);
    const auto second = rig.run ({ slice (ramp, change, length), silence (length - change) });

    Signal out = first.right;
    out.insert (out.end(), second.right.begin(), second.right.end());

    // The gains on the way (levels, pans, bus gain) settle a hair short of 1 in floats: the
    // output's own slope before the change stands for 2 x trim x slope.
    const double outputSlope = ((double) out[change - 1] - (double) out[change - 2001]) / 2000.0;
    ASSERT_NEAR (outputSlope, 2.0 * kTrim * slope, 1.0e-3 * slope);

    std::vector<double> delay (length);
    for (size_t i = 0; i < length; ++i)
        delay[i] = (double) i - (double) out[i] / outputSlope;

    double largestSpeedChange = 0.0;
    for (size_t i = change - 10; i < change + 2000; ++i)
        largestSpeedChange = std::max (largestSpeedChange, std::abs (delay[i + 1] - 2.0 * delay[i] + delay[i - 1]));

    // One smoother alone would change the speed by 720 x 44.1 / 48000 = 0.66 samples per sample
    // at once; what is left here is the float resolution of the ramp.
    EXPECT_LT (largestSpeedChange, 0.1);
    EXPECT_NEAR (delay[length - 1] - delay[change - 1], 720.0, 0.5);
}

// Haas 0 makes both delays 0, and the Lagrange read below 2 samples lands one frame late.
TEST (ShifterSignal, HaasZeroGivesTheInputOneFrameLate)
{
    ShifterRig rig;
    rig.set ("Haas", 0.0f);
    rig.runSilence (kRate);

    const Signal left = whiteNoise (4096, 5);
    const StereoSignal out = rig.run ({ left, silence (4096) });
    const Signal expectedRight = outputLowPassed (delayed (left, 1), kRate, 2.0f * kTrim);
    EXPECT_LT (maxDifference (out.right, expectedRight), 1e-3f);
}

// A shift of 50 is one semitone: a 1 kHz tone on the left comes out of the shift path at
// 1059.5 Hz, and at -50 at 943.9 Hz.
TEST (ShifterSignal, ShiftOfFiftyTransposesByOneSemitone)
{
    for (float shift : { 50.0f, -50.0f, 0.0f })
    {
        SCOPED_TRACE (shift);
        ShifterRig rig;
        rig.set ("LShift", shift);
        const size_t frames = 2 * kRate;
        const StereoSignal out = rig.run ({ sine (frames, 1000.0, kRate, 0.5f), silence (frames) });

        const double measured = zeroCrossingFrequency (slice (out.left, kRate / 2, frames), kRate);
        EXPECT_NEAR (measured, 1000.0 * std::pow (2.0, shift / 50.0 / 12.0), 2.0);
    }
}

// Bypass ramps to the dry input in 10 ms (480 frames at 48 kHz); while bypassed the lines fill
// with silence, so releasing it over a silent input brings back no old sound.
TEST (ShifterSignal, BypassRampsToDryInTenMilliseconds)
{
    ShifterRig rig;
    rig.run ({ whiteNoise (kRate, 6), whiteNoise (kRate, 7) });

    rig.set ("Bypass", 1.0f);
    const StereoSignal input { whiteNoise (kRate / 2, 8), whiteNoise (kRate / 2, 9) };
    const StereoSignal out = rig.run (input);

    const size_t tenMs = kRate / 100;
    EXPECT_NE (out.left[tenMs * 9 / 10], input.left[tenMs * 9 / 10]) << "still ramping at 9 ms";
    EXPECT_EQ (slice (out.left, tenMs + 1, input.size()), slice (input.left, tenMs + 1, input.size()));
    EXPECT_EQ (slice (out.right, tenMs + 1, input.size()), slice (input.right, tenMs + 1, input.size()));

    rig.set ("Bypass", 0.0f);
    const StereoSignal released = rig.run ({ silence (kRate / 2), silence (kRate / 2) });
    EXPECT_LT (std::max (peakOf (released.left), peakOf (released.right)), 1e-6f);
}

// FBToggle 0 (the mapping never changes it) shuts the feedback whatever Feedback and FBXtalk say.
TEST (ShifterSignal, FeedbackToggleOffDisablesFeedback)
{
    const StereoSignal input { whiteNoise (kRate / 2, 10), whiteNoise (kRate / 2, 11) };
    auto render = [&] (float toggle, float feedback, float crossFeedback) {
        ShifterRig rig;
        rig.set ("XTalkHaas", 100.0f);
        rig.set ("FBToggle", toggle);
        rig.set ("Feedback", feedback);
        rig.set ("FBXtalk", crossFeedback);
        return rig.run (input);
    };

    const StereoSignal none = render (0.0f, 0.0f, 0.0f);
    const StereoSignal off = render (0.0f, 50.0f, -30.0f);
    EXPECT_EQ (off.left, none.left);
    EXPECT_EQ (off.right, none.right);

    const StereoSignal on = render (1.0f, 30.0f, 0.0f);
    EXPECT_GT (maxDifference (on.right, none.right), 0.05f);
}

// At 192 kHz the longest delay the card offers, 100 ms at Haas 100 %, is 19200 samples.
TEST (ShifterSignal, LongestHaasDelayIsReachedAt192kHz)
{
    constexpr int rate = 192000;
    ShifterRig rig (rate);
    rig.set ("LDelay", 100.0f);
    rig.set ("Haas", 100.0f);
    rig.runSilence (rate / 2);

    Signal impulse = silence (24000);
    impulse[0] = 1.0f;
    const StereoSignal out = rig.run ({ impulse, silence (impulse.size()) });

    const size_t peak = indexOfPeak (out.right);
    EXPECT_GE (peak, 19200u);
    EXPECT_LE (peak, 19210u);
    EXPECT_LT (peakOf (slice (out.right, 0, 19190)), 1e-4f);
}

//==============================================================================
// Bounds and rates

// Every corner of the controls the mapping drives stays finite and bounded on full-scale noise.
TEST (ShifterBounds, FiniteAndBoundedAtControlCorners)
{
    const StereoSignal input { whiteNoise (kRate / 4, 12), whiteNoise (kRate / 4, 13) };
    ShifterRig rig;
    float loudest = 0.0f;

    for (float shift : { -50.0f, 50.0f })
        for (float delay : { 0.5f, 100.0f })
            for (float haas : { 0.0f, 100.0f })
                for (float mix : { 0.0f, 100.0f })
                    for (float crossTalk : { 0.0f, 100.0f })
                        for (float rightShift : { -50.0f, 50.0f })
                            for (float rightDelay : { 0.5f, 100.0f })
                            {
                                rig.engine->instanceClear();
                                rig.set ("LShift", shift);
                                rig.set ("RShift", rightShift);
                                rig.set ("LDelay", delay);
                                rig.set ("RDelay", rightDelay);
                                rig.set ("Haas", haas);
                                rig.set ("Mix", mix);
                                rig.set ("XTalkHaas", crossTalk);
                                rig.set ("XTalkShift", crossTalk);
                                const StereoSignal out = rig.run (input);

                                ASSERT_TRUE (allFinite (out.left) && allFinite (out.right))
                                    << shift << " " << rightShift << " " << delay << " " << rightDelay << " "
                                    << haas << " " << mix << " " << crossTalk;
                                loudest = std::max ({ loudest, peakOf (out.left), peakOf (out.right) });
                            }

    // Two sources of up to two signals each on a bus, trimmed by -4 dB.
    EXPECT_LT (loudest, 4.0f);
}

TEST (ShifterBounds, FiniteAtEveryRate)
{
    for (int rate : { 8000, 11025, 22050, 32000, 44000, 44100, 48000, 96000, 192000, 384000 })
        for (bool extreme : { false, true })
        {
            SCOPED_TRACE (testing::Message() << rate << (extreme ? " extreme" : " defaults"));
            ShifterRig rig (rate);
            if (extreme)
            {
                rig.set ("LShift", 50.0f);
                rig.set ("RShift", -50.0f);
                rig.set ("LDelay", 100.0f);
                rig.set ("RDelay", 100.0f);
                rig.set ("XTalkHaas", 100.0f);
                rig.set ("XTalkShift", 100.0f);
            }

            const size_t frames = (size_t) std::min (rate, 192000) / 4;
            const StereoSignal out = rig.run ({ whiteNoise (frames, 14), whiteNoise (frames, 15) });
            ASSERT_TRUE (allFinite (out.left) && allFinite (out.right));
            EXPECT_LT (std::max (peakOf (out.left), peakOf (out.right)), 4.0f);
        }
}

//==============================================================================
// Lifecycle

// A clear zeroes only what was written since the last one; the engine must still behave exactly
// as a fresh one, whether it ran briefly or longer than its lines.
TEST (ShifterLifecycle, ClearRestoresTheFreshState)
{
    const StereoSignal probe { whiteNoise (4096, 16), whiteNoise (4096, 17) };
    ShifterRig fresh;
    const StereoSignal expected = fresh.run (probe);

    for (size_t framesBefore : { (size_t) 100, shifterDSP::lineSize + 9000 })
    {
        SCOPED_TRACE (framesBefore);
        ShifterRig used;
        used.run ({ whiteNoise (framesBefore, 18), whiteNoise (framesBefore, 19) });
        used.engine->instanceClear();
        const StereoSignal out = used.run (probe);
        EXPECT_EQ (out.left, expected.left);
        EXPECT_EQ (out.right, expected.right);

        // A second clear right after the first leaves nothing behind either.
        used.engine->instanceClear();
        EXPECT_EQ (used.run (probe).left, expected.left);
    }
}

TEST (ShifterLifecycle, ConstantsKeepTheState)
{
    const StereoSignal first { whiteNoise (6000, 20), whiteNoise (6000, 21) };
    const StereoSignal second { whiteNoise (3000, 22), whiteNoise (3000, 23) };

    ShifterRig uninterrupted, reprepared;
    uninterrupted.run (first);
    reprepared.run (first);
    reprepared.engine->instanceConstants (kRate);

    const StereoSignal expected = uninterrupted.run (second);
    const StereoSignal out = reprepared.run (second);
    EXPECT_EQ (out.left, expected.left);
    EXPECT_EQ (out.right, expected.right);
}
