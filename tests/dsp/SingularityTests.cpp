#include <gtest/gtest.h>

#include "source/dsp/engines/MapUI.h"
#include "source/dsp/engines/Singularity.h"
#include "tests/support/ControlTreeRecorder.h"
#include "tests/support/Signals.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
//==============================================================================
// Rig: an engine with its registry, prepared like the card module does it.

struct Rendered
{
    std::vector<float> left, right;
};

// Lets a test start the write counter anywhere.
struct CounterProbe : singularityDSP
{
    void startCounterAt (uint32_t counter) { writeCounter = counter; }
};

class Rig
{
public:
    // sectionsOn: the module's extras (all three sections switched on) after the init.
    explicit Rig (int rate, bool sectionsOn = true, std::unique_ptr<singularityDSP> engine = nullptr)
        : dsp (engine != nullptr ? std::move (engine) : std::make_unique<singularityDSP>())
    {
        dsp->buildUserInterface (&registry);
        dsp->init (rate);

        if (sectionsOn)
            for (const char* section : { "MetaFlange", "MondoMod", "MicroPitch" })
                set (section, 1.0f);
    }

    void set (const std::string& name, float value) { registry.setParamValue (name, value); }

    void set (std::initializer_list<std::pair<const char*, float>> settings)
    {
        for (const auto& [name, value] : settings)
            set (name, value);
    }
    float get (const std::string& name) const { return *registry.getZone (name); }

    Rendered render (const std::vector<float>& left, const std::vector<float>& right, int blockSize = 480)
    {
        Rendered out { std::vector<float> (left.size()), std::vector<float> (right.size()) };
        std::vector<float> inL (left), inR (right);

        for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
        {
            const int n = (int) std::min ((size_t) blockSize, left.size() - start);
            float* ins[] { inL.data() + start, inR.data() + start };
            float* outs[] { out.left.data() + start, out.right.data() + start };
            dsp->compute (n, ins, outs);
        }

        return out;
    }

    Rendered render (const std::vector<float>& both) { return render (both, both); }

    std::unique_ptr<singularityDSP> dsp;
    MapUI registry;
};

// x[n] = n: a read at delay d returns n - d exactly (the Lagrange and linear reads are exact on
// straight lines), so the delay a path applies can be read off its output.
std::vector<float> rampSignal (size_t n)
{
    std::vector<float> v (n);

    for (size_t i = 0; i < n; ++i)
        v[i] = (float) i;

    return v;
}

// The output gain after a clear, sample by sample: the shared control smoother run towards
// 10^(Mix/20). In floats it settles a few 1e-5 short of its target, which a ramp of 1e5 would
// turn into whole samples of apparent delay, so delays are read against this course.
std::vector<float> gainCourse (int rate, size_t n, float mixDb = 0.0f)
{
    const float pole = engine::smootherPole (engine::clampedRate (rate));
    const float target = std::pow (10.0f, mixDb / 20.0f);
    engine::ControlSmoother smoother;
    std::vector<float> course (n);

    for (auto& g : course)
        g = smoother.process (target, pole);

    return course;
}

// The delay, in samples, that a path applied to rampSignal at sample n.
float delayAt (const std::vector<float>& out, const std::vector<float>& gain, size_t n)
{
    return (float) n - out[n] / gain[n];
}

float peakOf (const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX)
{
    float peak = 0.0f;

    for (size_t i = from; i < std::min (to, v.size()); ++i)
        peak = std::max (peak, std::abs (v[i]));

    return peak;
}

// Only the flanger heard: MetaFlange on, no feedback, no dry tap, the other sections off.
void isolateFlanger (Rig& rig)
{
    rig.set ({
        { "MondoMod", 0.0f },
        { "MicroPitch", 0.0f },
        { "PulseMix", 100.0f },
        { "/Singularity/0x00/Singularity/FlangerFeedback", 0.0f },
        { "FlangerFeedback", 0.0f },
        { "SingFeedback", 0.0f },
        { "Wet", 1.0f }
    });
}

//==============================================================================
// The declared control tree, read back through a recording registry.

// A control's hints as "key=value", in declaration order.
std::vector<std::string> hintsOf (const DeclaredItem& control)
{
    std::vector<std::string> hints;
    for (const auto& [key, value] : control.declarations)
        hints.push_back (key + "=" + value);
    return hints;
}

struct ExpectedControl
{
    const char* path;
    const char* kind;
    float init, min, max, step;
    std::vector<std::string> hints;
};

const std::vector<ExpectedControl>& expectedControls()
{
    static const std::vector<ExpectedControl> table {
        { "/Singularity/Bypass", "checkbutton", 0, 0, 0, 0, { "0=" } },
        { "/Singularity/Wet", "checkbutton", 0, 0, 0, 0, { "0=" } },
        { "/Singularity/Mix", "hslider", 0, -24, 0, 0.1f, { "1=", "unit=db" } },
        { "/Singularity/Basic/MetaFlangeBasic/MetaFlange", "checkbutton", 0, 0, 0, 0, { "0=" } },
        { "/Singularity/Basic/MetaFlangeBasic/PulseSpeed", "hslider", 0.04f, 0, 0.1f, 0.001f, { "1=", "style=knob" } },
        { "/Singularity/Basic/MetaFlangeBasic/Depth", "hslider", 100, 0, 100, 1, { "2=", "style=knob" } },
        { "/Singularity/Basic/MetaFlangeBasic/LowPass", "checkbutton", 0, 0, 0, 0, { "3=" } },
        { "/Singularity/Basic/MetaFlangeBasic/HighPass", "checkbutton", 0, 0, 0, 0, { "4=" } },
        { "/Singularity/Basic/MetaFlangeBasic/LowPassCutoff", "hslider", 5000, 100, 20000, 1, { "5=", "scale=log", "style=knob" } },
        { "/Singularity/Basic/MetaFlangeBasic/HighPassCutoff", "hslider", 500, 100, 20000, 1, { "6=", "scale=log", "style=knob" } },
        { "/Singularity/Basic/MondoModBasic/MondoMod", "checkbutton", 0, 0, 0, 0, { "0=" } },
        { "/Singularity/Basic/MondoModBasic/OrbitSpeed", "hslider", 0.02f, 0, 0.06f, 0.001f, { "2=", "style=knob" } },
        { "/Singularity/Basic/MicroPitchBasic/MicroPitch", "checkbutton", 0, 0, 0, 0, { "0=" } },
        { "/Singularity/Basic/MicroPitchBasic/Detune", "hslider", 7, 0, 50, 1, { "1=", "style=knob" } },
        { "/Singularity/Basic/Singularity/Singularity", "hslider", 100, 0, 100, 1, { "0=", "style=knob" } },
        { "/Singularity/Basic/Singularity/Basic/Singularity/Attack", "hslider", 300, 1, 2000, 0.01f, { "4=", "style=knob", "unit=ms" } },
        { "/Singularity/0x00/MetaFlange/PulseMix", "hslider", 50, 0, 100, 1, { "10=", "style=knob" } },
        { "/Singularity/0x00/MetaFlange/Stereo", "hslider", 180, 0, 180, 1, { "1=", "style=knob" } },
        { "/Singularity/0x00/Singularity/FlangerFeedback", "hslider", 17, -100, 100, 0, { "0=", "style=knob" } },
        { "/Singularity/0x00/Singularity/SingFeedback", "hslider", 87, 0, 100, 1, { "1=", "style=knob" } },
        { "/Singularity/0x00/Singularity/FlangeDelayS", "hslider", 1.3f, 0.5f, 100, 0.1f, { "2=", "style=knob", "unit=ms" } },
        { "/Singularity/0x00/Singularity/0x00/Singularity/FlangerFeedback", "hslider", 17, -100, 100, 0, { "0=", "style=knob" } },
        { "/Singularity/0x00/Singularity/SingularDelayS", "hslider", 50, 0.5f, 100, 0.1f, { "3=", "style=knob", "unit=ms" } },
        { "/Singularity/TriChorus/Tri-Chorus", "checkbutton", 0, 0, 0, 0, { "0=" } },
        { "/Singularity/TriChorus/DelayC", "hslider", 1.3f, 0.5f, 100, 0.1f, { "1=", "style=knob", "unit=ms" } },
        { "/Singularity/0x00/MondoMod/MondoPhaseAM", "hslider", -90, -180, 180, 1, { "0=", "style=knob" } },
        { "/Singularity/0x00/MondoMod/MondoPhaseFM", "hslider", 90, -180, 180, 1, { "1=", "style=knob" } },
        { "/Singularity/0x00/MondoMod/FMRange", "hslider", 0.0075f, 0, 12, 0.01f, { "2=", "style=knob", "unit=semitones" } },
        { "/Singularity/0x00/MondoMod/AMDepth", "hslider", 0, 0, 100, 1, { "3=", "style=knob" } },
        { "/Singularity/0x00/MondoMod/FMDepth", "hslider", 50, 0, 100, 1, { "4=", "style=knob" } },
        { "/Singularity/0x00/MondoMod/Rotation", "hslider", 330, 0, 360, 1, { "5=", "style=knob" } },
        { "/Singularity/0x00/MondoMod/OrbitMix", "hslider", 50, 0, 100, 1, { "6=", "style=knob" } },
        { "/Singularity/0x00/MicroPitch/Haas", "hslider", 100, 0, 100, 1, { "1=", "style=knob" } },
        { "/Singularity/0x00/MicroPitch/ShiftMix", "hslider", 0, 0, 100, 1, { "1=", "style=knob" } },
        { "/Singularity/0x00/MicroPitch/LDelay", "hslider", 15, 0.5f, 100, 0.1f, { "2=", "style=knob", "unit=ms" } },
        { "/Singularity/0x00/MicroPitch/RDelay", "hslider", 12, 0.5f, 100, 0.1f, { "3=", "style=knob", "unit=ms" } },
    };
    return table;
}

} // namespace

//==============================================================================
// Control tree and registry

TEST (SingularityControls, DeclaresExactlyTheControlTree)
{
    ControlTreeRecorder ui;
    std::make_unique<singularityDSP>()->buildUserInterface (&ui);

    std::map<std::string, const DeclaredItem*> controls;
    for (const auto* control : ui.controls())
        controls[control->path] = control;

    ASSERT_EQ (controls.size(), expectedControls().size());

    for (const auto& expected : expectedControls())
    {
        SCOPED_TRACE (expected.path);
        const auto found = controls.find (expected.path);
        ASSERT_NE (found, controls.end());
        const auto& declared = *found->second;
        EXPECT_EQ (declared.kind, expected.kind);
        EXPECT_FLOAT_EQ (declared.init, expected.init);
        EXPECT_FLOAT_EQ (declared.min, expected.min);
        EXPECT_FLOAT_EQ (declared.max, expected.max);
        EXPECT_FLOAT_EQ (declared.step, expected.step);
        EXPECT_EQ (hintsOf (declared), expected.hints);
    }
}

TEST (SingularityControls, InitSetsEveryControlToItsDeclaredValue)
{
    Rig rig (48000, false);

    for (const auto& expected : expectedControls())
        rig.set (expected.path, 1234.5f);

    rig.dsp->instanceResetUserInterface();

    for (const auto& expected : expectedControls())
        EXPECT_FLOAT_EQ (rig.get (expected.path), expected.init) << expected.path;
}

TEST (SingularityControls, BareFlangerFeedbackReachesTheInnerControl)
{
    Rig rig (48000);
    const std::string outer = "/Singularity/0x00/Singularity/FlangerFeedback";
    const std::string inner = "/Singularity/0x00/Singularity/0x00/Singularity/FlangerFeedback";
    ASSERT_NE (rig.registry.getZone (outer), rig.registry.getZone (inner));

    rig.set ("FlangerFeedback", -40.0f);
    EXPECT_EQ (rig.get (inner), -40.0f);
    EXPECT_EQ (rig.get (outer), 17.0f);

    rig.set (outer, 60.0f);
    EXPECT_EQ (rig.get (outer), 60.0f);
    EXPECT_EQ (rig.get (inner), -40.0f);

    rig.set ("/Singularity/Basic/Singularity/Basic/Singularity/Attack", 5.0f);
    EXPECT_EQ (rig.get ("Attack"), 5.0f);
}

// At amount 0 the feedback is the outer control alone; the inner one only counts as it grows.
TEST (SingularityControls, OnlyTheOuterFeedbackCountsAtAmountZero)
{
    auto renderWith = [] (float outer, float inner)
    {
        Rig rig (48000);
        rig.set ({
            { "Singularity", 0.0f },
            { "/Singularity/0x00/Singularity/FlangerFeedback", outer },
            { "FlangerFeedback", inner }
        });
        return rig.render (whiteNoise (4800, 1)).left;
    };

    EXPECT_EQ (renderWith (17.0f, 17.0f), renderWith (17.0f, -100.0f));
    EXPECT_NE (renderWith (17.0f, 17.0f), renderWith (60.0f, 17.0f));

    EXPECT_FLOAT_EQ (singularity::feedbackFraction (17.0f, 87.0f, 17.0f, 0.0f), 0.17f);
    EXPECT_FLOAT_EQ (singularity::feedbackFraction (17.0f, 87.0f, 17.0f, 1.0f), 0.87f);
    EXPECT_FLOAT_EQ (singularity::feedbackFraction (17.0f, 87.0f, -100.0f, 1.0f), 2.04f);
}

//==============================================================================
// Output stage and section switches

struct OutputCase
{
    float wet, mixDb;
};

class SingularityOutput : public ::testing::TestWithParam<OutputCase> {};

namespace
{
// Once the ramps have settled, each output is (g + 1 - Wet) x input, g the smoothed
// 10^(Mix/20).
void expectGainPlusDry (Rig& rig, float wet, float mixDb)
{
    rig.set ("Wet", wet);
    rig.set ("Mix", mixDb);

    const auto in = whiteNoise (4800, 1);
    const auto out = rig.render (in);
    const auto gain = gainCourse (48000, in.size(), mixDb);

    for (size_t i = 960; i < in.size(); ++i)
    {
        const float expected = (gain[i] + 1.0f - wet) * in[i];
        ASSERT_NEAR (out.left[i], expected, 1e-6f) << i;
        ASSERT_NEAR (out.right[i], expected, 1e-6f) << i;
    }
}
} // namespace

// With the three sections off (the engine's own initial values) the chain passes its input.
TEST_P (SingularityOutput, SectionsOffGiveGainPlusDry)
{
    Rig rig (48000, false);
    expectGainPlusDry (rig, GetParam().wet, GetParam().mixDb);
}

// The engine bypass replaces the sections (here all on) by the input, scaled by the gain.
TEST_P (SingularityOutput, BypassGivesGainTimesInputPlusDry)
{
    Rig rig (48000);
    rig.set ("Bypass", 1.0f);
    expectGainPlusDry (rig, GetParam().wet, GetParam().mixDb);
}

INSTANTIATE_TEST_SUITE_P (SingularityWetAndMix, SingularityOutput,
                          ::testing::Values (OutputCase { 0.0f, 0.0f }, OutputCase { 1.0f, 0.0f },
                                             OutputCase { 0.0f, -24.0f }, OutputCase { 1.0f, 6.0f }));

// WET ONLY takes the dry add away over 10 ms, and gives it back the same way.
TEST (SingularityOutputGain, WetOnlyRampsTheDryAddOverTenMilliseconds)
{
    Rig rig (48000, false);
    const auto in = whiteNoise (3 * 4800, 1);
    const auto gain = gainCourse (48000, in.size());
    const std::vector<float> first (in.begin(), in.begin() + 4800), second (in.begin() + 4800, in.begin() + 9600),
                             third (in.begin() + 9600, in.end());
    rig.render (first);
    rig.set ("Wet", 1.0f);
    const auto off = rig.render (second);
    rig.set ("Wet", 0.0f);
    const auto on = rig.render (third);

    for (size_t i = 0; i < 600; ++i)
    {
        const float step = (float) (i + 1) / 480.0f;
        const float dryOff = std::max (0.0f, 1.0f - step), dryOn = std::min (1.0f, step);
        ASSERT_NEAR (off.left[i], (gain[4800 + i] + dryOff) * second[i], 1.0e-5f) << i;
        ASSERT_NEAR (on.right[i], (gain[9600 + i] + dryOn) * third[i], 1.0e-5f) << i;
    }
}

// The output gain fades in from silence after a clear, with a time constant of 22.7 ms.
TEST (SingularityOutputGain, ReachesTwoThirdsAfterTheSmootherTime)
{
    for (int rate : { 44100, 48000, 96000, 192000 })
    {
        SCOPED_TRACE (rate);
        Rig rig (rate);
        rig.set ("Bypass", 1.0f);
        rig.set ("Wet", 1.0f);

        const auto out = rig.render (std::vector<float> ((size_t) rate / 20, 1.0f));
        EXPECT_LT (std::abs (out.left[0]), 0.002f);

        const size_t at = (size_t) std::lround (rate / 44.1);   // 22.7 ms
        EXPECT_NEAR (out.left[at], 1.0f - std::exp (-1.0f), 0.002f);
        EXPECT_NEAR (out.right[at], 1.0f - std::exp (-1.0f), 0.002f);
    }
}

//==============================================================================
// MetaFlange

struct StereoCase
{
    float stereo, leftLfo, rightLfo;
};

// PulseSpeed 0 holds the oscillators at their start phase: each starts at 0, and the smoothed
// Stereo then moves them apart to +-sin(Stereo / 2) about it.
TEST (SingularityFlanger, OscillatorsStartAtZeroAndStayStereoDegreesApart)
{
    for (float stereo : { 0.0f, 30.0f, 90.0f, 180.0f })
        for (float side : { -1.0f, 1.0f })
            EXPECT_NEAR (singularity::flangerOscillator (singularity::flangerStartPhase (stereo, side), stereo, side), 0.0f, 1e-6f);

    const float s45 = std::sin (0.25f * 3.14159265f);

    for (const auto& c : { StereoCase { 0.0f, 0.0f, 0.0f }, StereoCase { 90.0f, s45, -s45 }, StereoCase { 180.0f, 1.0f, -1.0f } })
    {
        SCOPED_TRACE (c.stereo);
        Rig rig (48000);
        isolateFlanger (rig);
        rig.set ({ { "PulseSpeed", 0.0f }, { "Singularity", 0.0f }, { "Stereo", c.stereo } });

        const auto out = rig.render (rampSignal (24000));
        const auto gain = gainCourse (48000, 24000);
        const float base = 1.3f * 48.0f;
        const size_t at = 23999;
        EXPECT_NEAR (delayAt (out.left, gain, at), base * (1.0f + c.leftLfo), 0.05f);
        // A delay below two samples is read one sample later (the trough reads delay 1).
        const float right = base * (1.0f + c.rightLfo);
        EXPECT_NEAR (delayAt (out.right, gain, at), right < 2.0f ? right + 1.0f : right, 0.05f);
    }
}

// A fast sweep: each trough passes the delay through 0 (heard as one sample), and the two
// channels' troughs lie Stereo degrees apart.
TEST (SingularityFlanger, DelayPassesZeroAtEachTroughStereoDegreesApart)
{
    for (float stereo : { 90.0f, 180.0f })
    {
        SCOPED_TRACE (stereo);
        Rig rig (48000);
        isolateFlanger (rig);
        rig.set ("PulseSpeed", 20.0f);   // one cycle per 2400 samples
        rig.set ("Singularity", 0.0f);
        rig.set ("Stereo", stereo);

        const size_t period = 2400, from = 24000;
        const auto out = rig.render (rampSignal (from + period));
        const auto gain = gainCourse (48000, from + period);

        size_t troughL = from, troughR = from, peakL = from;
        float minL = 1e9f, minR = 1e9f, maxL = 0.0f;

        for (size_t i = from; i < from + period; ++i)
        {
            const float l = delayAt (out.left, gain, i), r = delayAt (out.right, gain, i);
            if (l < minL) { minL = l; troughL = i; }
            if (r < minR) { minR = r; troughR = i; }
            if (l > maxL) { maxL = l; peakL = i; }
        }

        EXPECT_NEAR (minL, 1.0f, 0.02f);
        EXPECT_NEAR (minR, 1.0f, 0.02f);
        EXPECT_NEAR (maxL, 2.0f * 1.3f * 48.0f, 0.05f);
        // The right oscillator leads the left one.
        EXPECT_NEAR ((double) ((troughL + period - troughR) % period), stereo / 360.0 * period, 3.0);
        // The top of the sweep is flat to within the delay's float resolution over a dozen frames:
        // the peak is the middle of the frames within 0.01 samples of the largest delay.
        size_t firstTop = peakL, lastTop = peakL;
        while (firstTop > from && delayAt (out.left, gain, firstTop - 1) > maxL - 0.01f)
            --firstTop;
        while (lastTop + 1 < from + period && delayAt (out.left, gain, lastTop + 1) > maxL - 0.01f)
            ++lastTop;
        const size_t middleOfTop = (firstTop + lastTop) / 2;
        EXPECT_NEAR ((double) ((middleOfTop + period - troughL) % period), period / 2.0, 3.0);
    }
}

// A 0.001 Hz sweep at 192 kHz moves its phase by 5e-9 per sample, below a float's resolution
// near 0.75; the phases are doubles, so the delay still sweeps as it should.
TEST (SingularityFlanger, SlowestSweepMovesAtTheHighestRate)
{
    const float fs = 192000.0f;
    Rig rig ((int) fs);
    isolateFlanger (rig);
    rig.set ({ { "Attack", 1.0f }, { "Stereo", 0.0f }, { "PulseSpeed", 0.001f } });

    const auto out = rig.render (rampSignal (192000), rampSignal (192000), 4096);
    const auto gain = gainCourse ((int) fs, 192000);
    const double base = 51.3 * 192.0;
    const double lag = fs / 44.1;   // the speed smoother's delay, in samples

    auto expectedDelay = [&] (size_t at)
    {
        const double phase = 0.001 * ((double) at - lag) / fs;
        return base * (1.0 - std::sin (2.0 * M_PI * phase));
    };

    // Over the second half second the delay shortens by about 31 samples; a phase in floats
    // would not move at all. (The level of the delay is off by the depth smoother's float
    // settling, a few 1e-4, so the sweep is judged by its distance.)
    const size_t early = 96000, late = 191999;
    const double swept = delayAt (out.left, gain, early) - delayAt (out.left, gain, late);
    EXPECT_NEAR (swept, expectedDelay (early) - expectedDelay (late), 0.2);
    EXPECT_NEAR (delayAt (out.left, gain, late), expectedDelay (late), 5e-4 * base);
}

struct SpanCase
{
    const char* name;
    double pulseHz, orbitHz, rate;
    int expectedSpan;
};

// While the controls hold, the oscillators are exact every few frames and linear in between:
// the span shortens with the fastest oscillator so that the straight line never strays from the
// sine by more than a float's step at 1 (2^-24), and a fast sweep is computed on every frame.
TEST (SingularityFlanger, OscillatorSpansStayWithinAFloatStepOfTheSine)
{
    const SpanCase cases[] {
        { "card defaults at 48 kHz", 0.004, 0.02, 48000.0, 32 },
        { "fastest pulse at 44.1 kHz", 0.1, 0.02, 44100.0, 32 },
        { "fastest orbit at 192 kHz", 0.0, 0.06, 192000.0, 32 },
        { "still", 0.0, 0.0, 48000.0, 32 },
        { "1 Hz at 48 kHz", 1.0, 0.0, 48000.0, 5 },
        { "5 Hz orbit at 48 kHz", 0.0, -5.0, 48000.0, 1 },
        { "20 Hz at 48 kHz", 20.0, 0.02, 48000.0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const double pulse = c.pulseHz / c.rate, orbit = c.orbitHz / c.rate;
        const int span = singularity::oscillatorSpan (pulse, orbit);
        EXPECT_EQ (span, c.expectedSpan);

        // The worst straight line through a sine of the faster increment, over a span.
        const double increment = std::max (std::abs (pulse), std::abs (orbit));
        double worst = 0.0;
        for (double start = 0.0; start < 1.0; start += 1.0 / 64.0)
        {
            const double first = std::sin (2.0 * M_PI * start);
            const double last = std::sin (2.0 * M_PI * (start + span * increment));
            for (int j = 0; j < span; ++j)
            {
                const double line = first + (last - first) * j / span;
                worst = std::max (worst, std::abs (line - std::sin (2.0 * M_PI * (start + j * increment))));
            }
        }
        EXPECT_LE (worst, std::ldexp (1.0, -24));
    }

    // The phases at a span's end are those that stepping frame by frame reaches.
    singularity::OscillatorPhases phases { 0.9, 0.1, 0.99999, 0.5, 0.25 };
    const auto stepped = singularity::steppedPhases (phases, 1.0e-3, 3.0e-5, 32);
    for (int i = 0; i < 32; ++i)
        phases = singularity::steppedPhases (phases, 1.0e-3, 3.0e-5, 1);
    EXPECT_EQ (stepped.flangerLeft, phases.flangerLeft);
    EXPECT_EQ (stepped.fm, phases.fm);
    EXPECT_EQ (stepped.rotation, phases.rotation);
}

struct ReachCase
{
    const char* name;
    std::vector<std::pair<std::string, float>> settings;
    bool leftChannel;
    float expectedSamples;
};

// Every delay the card offers is reached at 192 kHz, the longest flanger sweep among them. A
// ring too short would wrap and read something else entirely; the tolerance only allows for the
// depth, Haas and delay smoothers settling a few 1e-4 short of their targets in floats.
TEST (SingularityRings, EveryOfferedDelayIsReachedAt192kHz)
{
    const std::vector<ReachCase> cases {
        { "flanger at full amount and depth, oscillator at its crest", { { "PulseSpeed", 0.0f }, { "Attack", 1.0f } }, true, 2.0f * 51.3f * 192.0f },
        { "dry tap at 100 ms", { { "PulseMix", 0.0f }, { "DelayC", 100.0f } }, true, 19200.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig (192000);
        isolateFlanger (rig);

        for (const auto& [name, value] : c.settings)
            rig.set (name, value);

        const auto out = rig.render (rampSignal (100000), rampSignal (100000), 4096);
        EXPECT_NEAR (delayAt (c.leftChannel ? out.left : out.right, gainCourse (192000, 100000), 99999), c.expectedSamples,
                     5e-4f * c.expectedSamples);
    }

    // Haas delays on the left, as set and at the declared maximum.
    for (const auto& [shiftMix, ms] : std::vector<std::pair<float, float>> { { 0.0f, 15.0f }, { 100.0f, 12.0f }, { 0.0f, 100.0f } })
    {
        Rig rig (192000);
        rig.set ({ { "MetaFlange", 0.0f }, { "MondoMod", 0.0f }, { "Wet", 1.0f }, { "ShiftMix", shiftMix } });
        rig.set (shiftMix > 0.0f ? "RDelay" : "LDelay", ms);

        const auto out = rig.render (rampSignal (100000), rampSignal (100000), 4096);
        EXPECT_NEAR (delayAt (out.left, gainCourse (192000, 100000), 99999), ms * 192.0f, 5e-4f * ms * 192.0f) << ms;
    }
}

// Declared cutoffs reach 20 kHz; at low rates they are held below Nyquist, where the filters
// stay stable.
TEST (SingularityFilters, CutoffsAboveNyquistStayStableAtLowRates)
{
    for (int rate : { 8000, 11025, 16000, 22050, 32000 })
    {
        SCOPED_TRACE (rate);
        Rig rig (rate);
        rig.set ({
            { "LowPass", 1.0f },
            { "HighPass", 1.0f },
            { "LowPassCutoff", 20000.0f },
            { "HighPassCutoff", 20000.0f },
            { "Tri-Chorus", 1.0f },
            { "Wet", 1.0f }
        });

        const auto out = rig.render (whiteNoise ((size_t) rate, 1));
        ASSERT_TRUE (allFinite (out.left) && allFinite (out.right));
        EXPECT_LT (peakOf (out.left), 20.0f);
        EXPECT_LT (peakOf (out.right), 20.0f);
        EXPECT_GT (peakOf (out.left, (size_t) rate / 2), 0.01f);
    }
}

TEST (SingularityAmount, AttackPoleVanishesWithTheAttackTime)
{
    EXPECT_EQ (singularity::amountPole (48000.0f, 0.0f), 0.0f);
    EXPECT_EQ (singularity::amountPole (48000.0f, 1e-5f), 0.0f);
    EXPECT_EQ (singularity::amountPole (48000.0f, std::nanf ("")), 0.0f);
    EXPECT_FLOAT_EQ (singularity::amountPole (48000.0f, 300.0f), std::exp (-1.0f / 14400.0f));
    EXPECT_LE (singularity::amountPole (48000.0f, -1.0f), 1.0f);
}

//==============================================================================
// MondoMod

struct RotationCase
{
    float rotation, gainL, gainR;
};

// A constant input comes out of the transposers unchanged, so each output is 2 x its rotation
// gain: Rotation 0 sends the rotated sum to the left, 180 (held by OrbitSpeed 0) to the right.
TEST (SingularityMondoMod, RotationSpreadsTheTransposedSum)
{
    for (const auto& c : { RotationCase { 0.0f, 1.0f, 0.0f }, RotationCase { 180.0f, 0.0f, 1.0f } })
    {
        SCOPED_TRACE (c.rotation);
        Rig rig (8000);
        rig.set ({
            { "MetaFlange", 0.0f },
            { "MicroPitch", 0.0f },
            { "OrbitMix", 100.0f },
            { "OrbitSpeed", 0.0f },
            { "Rotation", c.rotation },
            { "Wet", 1.0f }
        });

        const auto out = rig.render (std::vector<float> (80000, 1.0f));
        EXPECT_NEAR (out.left.back(), 2.0f * c.gainL, 0.002f);
        EXPECT_NEAR (out.right.back(), 2.0f * c.gainR, 0.002f);
    }

    EXPECT_FLOAT_EQ (singularity::rotationGain (1.5f), 1.0f);
    EXPECT_FLOAT_EQ (singularity::rotationGain (1.0f), 0.0f);
    EXPECT_FLOAT_EQ (singularity::rotationGain (1.25f), std::sqrt (0.5f));
    EXPECT_FLOAT_EQ (singularity::rotationGain (-0.3f), 0.0f);
}

// The signal shifts the MondoMod read; a loud or broken signal cannot shift it further than
// the bound, nor turn it into NaN.
TEST (SingularityMondoMod, SignalDrivenReadShiftIsBounded)
{
    const double bound = singularity::kMaxTransposerReadOffset;
    EXPECT_DOUBLE_EQ (singularity::transposerReadOffset (3.0f, 1.0f, 0.5f), 0.75);
    EXPECT_DOUBLE_EQ (singularity::transposerReadOffset (3.0f, 0.0f, 0.5f), 0.0);
    EXPECT_DOUBLE_EQ (singularity::transposerReadOffset (3.0f, 1.0f, 1e6f), bound);
    EXPECT_DOUBLE_EQ (singularity::transposerReadOffset (3.0f, 1.0f, -1e30f), -bound);
    EXPECT_DOUBLE_EQ (singularity::transposerReadOffset (3.0f, 1.0f, INFINITY), bound);
    EXPECT_DOUBLE_EQ (singularity::transposerReadOffset (3.0f, 1.0f, std::nanf ("")), 0.0);
    EXPECT_DOUBLE_EQ (singularity::transposerReadOffset (3.0f, 0.0f, INFINITY), 0.0);

    // Loud noise with full AM depth and the widest FM range (the transposer phase wraps every
    // few hundred samples): the output scales with the input.
    for (float amplitude : { 1.0f, 1e4f })
    {
        Rig rig (48000);
        rig.set ({ { "AMDepth", 100.0f }, { "FMRange", 12.0f }, { "OrbitMix", 100.0f }, { "Wet", 1.0f } });
        const auto out = rig.render (whiteNoise (48000, 1, amplitude));
        ASSERT_TRUE (allFinite (out.left) && allFinite (out.right));
        EXPECT_LT (peakOf (out.left) / amplitude, 20.0f);
        EXPECT_LT (peakOf (out.right) / amplitude, 20.0f);
    }
}

// The MondoMod phase controls set both an oscillator's start and its offset: whatever they are
// at the clear, both oscillators run as -sin(2 pi p); changing one later shifts its oscillator.
TEST (SingularityMondoMod, PhaseControlsOnlyCountWhenChangedAfterTheStart)
{
    const auto in = whiteNoise (9600, 1);
    const std::vector<float> firstHalf (in.begin(), in.begin() + 4800), secondHalf (in.begin() + 4800, in.end());

    auto render = [&] (float phaseAM, float phaseFM, float laterPhaseFM)
    {
        Rig rig (48000);
        rig.set ({
            { "MetaFlange", 0.0f },
            { "MicroPitch", 0.0f },
            { "OrbitSpeed", 5.0f },
            { "FMRange", 12.0f },
            { "FMDepth", 100.0f },
            { "AMDepth", 100.0f },
            { "OrbitMix", 100.0f },
            { "Wet", 1.0f },
            { "MondoPhaseAM", phaseAM },
            { "MondoPhaseFM", phaseFM }
        });
        rig.dsp->instanceClear();

        auto out = rig.render (firstHalf).left;
        rig.set ("MondoPhaseFM", laterPhaseFM);
        const auto later = rig.render (secondHalf).left;
        out.insert (out.end(), later.begin(), later.end());
        return out;
    };

    auto largestDifference = [] (const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to)
    {
        float largest = 0.0f;
        for (size_t i = from; i < to; ++i)
            largest = std::max (largest, std::abs (a[i] - b[i]));
        return largest;
    };

    const auto reference = render (-90.0f, 90.0f, 90.0f);
    EXPECT_LT (largestDifference (reference, render (45.0f, -120.0f, -120.0f), 0, 9600), 1e-3f);

    const auto shifted = render (-90.0f, 90.0f, 0.0f);
    EXPECT_EQ (largestDifference (reference, shifted, 0, 4800), 0.0f);
    EXPECT_GT (largestDifference (reference, shifted, 4800, 9600), 0.1f);
}

//==============================================================================
// MicroPitch

// Detune 0 gives both right-hand transposers the ratio 1: each is a fixed delay of one window.
TEST (SingularityMicroPitch, ZeroDetuneLeavesFixedDelays)
{
    for (float shiftMix : { 0.0f, 100.0f })
    {
        Rig rig (48000);
        rig.set ({
            { "MetaFlange", 0.0f },
            { "MondoMod", 0.0f },
            { "Detune", 0.0f },
            { "ShiftMix", shiftMix },
            { "Wet", 1.0f }
        });

        const auto out = rig.render (rampSignal (48000));
        const auto gain = gainCourse (48000, 48000);

        for (size_t at : { (size_t) 30000, (size_t) 40000, (size_t) 47999 })
            EXPECT_FLOAT_EQ (delayAt (out.right, gain, at), 1024.0f) << shiftMix << " " << at;
    }

    // A detune does move the read.
    Rig rig (48000);
    rig.set ({ { "MetaFlange", 0.0f }, { "MondoMod", 0.0f }, { "Wet", 1.0f } });
    const auto out = rig.render (rampSignal (48000));
    const auto gain = gainCourse (48000, 48000);
    EXPECT_GT (std::abs (delayAt (out.right, gain, 47999) - delayAt (out.right, gain, 30000)), 10.0f);
}

//==============================================================================
// Clearing and the write counter

struct RecentCase
{
    uint32_t start, writes, cleared;
};

// Only the most recent writes are cleared, across the ring's wrap, and all of it once the count
// reaches the ring's size.
TEST (SingularityRings, ClearRecentZeroesExactlyTheLatestWrites)
{
    for (const auto& c : { RecentCase { 0, 5, 5 }, RecentCase { 14, 6, 6 }, RecentCase { 0xFFFFFFFEu, 6, 4 },
                           RecentCase { 3, 40, 100 }, RecentCase { 0, 0, 0 } })
    {
        engine::DelayRing<16> ring;
        ring.data.fill (-1.0f);
        uint32_t counter = c.start;

        for (uint32_t i = 0; i < c.writes; ++i)
            ring.write (counter++, 1.0f + (float) i);

        ring.clearRecent (counter, c.cleared);

        for (uint32_t back = 1; back <= 16; ++back)
        {
            const float expected = back <= c.cleared ? 0.0f : back <= c.writes ? (float) (c.writes - back + 1) : -1.0f;
            EXPECT_EQ (ring.read (counter, (int) back), expected) << c.start << " " << back;
        }
    }
}

// A clear runs on the audio thread at each transport start; clearing only what was written must
// leave the engine as fresh as a new one, after a short run and after one longer than any ring.
TEST (SingularityClear, ClearedEngineRendersLikeANewOne)
{
    const auto probe = whiteNoise (9600, 7);
    Rig fresh (8000);
    const auto expected = fresh.render (probe);

    for (size_t played : { (size_t) 1000, singularityDSP::lineRingSize + 5000 })
    {
        SCOPED_TRACE (played);
        Rig rig (8000);
        rig.set ("Tri-Chorus", 1.0f);
        rig.render (whiteNoise (played, 3));
        rig.set ("Tri-Chorus", 0.0f);
        rig.dsp->instanceClear();

        const auto out = rig.render (probe);
        EXPECT_EQ (out.left, expected.left);
        EXPECT_EQ (out.right, expected.right);
    }
}

// The rings are indexed by an unsigned counter with masks: where it wraps changes nothing.
TEST (SingularityClear, WriteCounterWrapsUnheard)
{
    const auto first = whiteNoise (9600, 5);
    const auto second = whiteNoise (4800, 6);

    Rig fresh (48000);
    const auto expectedFirst = fresh.render (first);
    fresh.dsp->instanceClear();
    const auto expectedSecond = fresh.render (second);

    auto probe = std::make_unique<CounterProbe>();
    auto* counter = probe.get();
    Rig rig (48000, true, std::move (probe));
    counter->startCounterAt (0xFFFFFFFFu - 3000u);

    const auto outFirst = rig.render (first);
    EXPECT_EQ (outFirst.left, expectedFirst.left);
    EXPECT_EQ (outFirst.right, expectedFirst.right);

    rig.dsp->instanceClear();
    const auto outSecond = rig.render (second);
    EXPECT_EQ (outSecond.left, expectedSecond.left);
    EXPECT_EQ (outSecond.right, expectedSecond.right);
}

//==============================================================================
// Finite, bounded output at every corner of what the card can set, at every rate

namespace
{
struct Corner
{
    float pulseSpeed, depth, amount, detune, mixDb, wet, bypass;
};

std::vector<Corner> cardCorners()
{
    std::vector<Corner> corners;

    for (int bits = 0; bits < 128; ++bits)
    {
        auto pick = [bits] (int bit, float low, float high) { return (bits >> bit) & 1 ? high : low; };
        corners.push_back ({ pick (0, 0.0f, 0.1f), pick (1, 0.0f, 100.0f), pick (2, 0.0f, 100.0f), pick (3, 0.0f, 50.0f),
                             pick (4, -24.0f, 6.0f), pick (5, 0.0f, 1.0f), pick (6, 0.0f, 1.0f) });
    }

    return corners;
}

void apply (Rig& rig, const Corner& c)
{
    rig.set ({
        { "PulseSpeed", c.pulseSpeed },
        { "Depth", c.depth },
        { "Singularity", c.amount },
        { "Detune", c.detune },
        { "Mix", c.mixDb },
        { "Wet", c.wet },
        { "Bypass", c.bypass }
    });
}

// Peak bound for unit noise, about twice the worst corner measured over six seconds (4.9):
// resonant flanger and short loop (up to 87 % feedback), the rotated sum of both channels, +6 dB.
constexpr float kPeakBound = 10.0f;
} // namespace

TEST (SingularityBounds, EveryCardCornerStaysFiniteAndBounded)
{
    const auto in = whiteNoise (9600, 1);

    for (const auto& corner : cardCorners())
    {
        Rig rig (48000);
        apply (rig, corner);
        const auto out = rig.render (in);
        ASSERT_TRUE (allFinite (out.left) && allFinite (out.right));
        ASSERT_LT (std::max (peakOf (out.left), peakOf (out.right)), kPeakBound)
            << corner.pulseSpeed << " " << corner.depth << " " << corner.amount << " " << corner.detune << " "
            << corner.mixDb << " " << corner.wet << " " << corner.bypass;
    }
}

TEST (SingularityBounds, EveryRateStaysFiniteAndBounded)
{
    const std::vector<Corner> corners {
        { 0.004f, 100.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f },   // the card's defaults
        { 0.1f, 100.0f, 100.0f, 50.0f, 6.0f, 0.0f, 0.0f },
        { 0.0f, 0.0f, 0.0f, 0.0f, -24.0f, 1.0f, 1.0f },
    };

    for (int rate : { 8000, 11025, 22050, 44100, 48000, 88200, 96000, 176400, 192000, 384000 })
        for (const auto& corner : corners)
        {
            SCOPED_TRACE (rate);
            Rig rig (rate);
            apply (rig, corner);
            rig.set ("Attack", 1e-6f);
            rig.set ("OrbitSpeed", 0.0f);
            const auto out = rig.render (whiteNoise ((size_t) rate / 4, 1));
            ASSERT_TRUE (allFinite (out.left) && allFinite (out.right));
            ASSERT_LT (std::max (peakOf (out.left), peakOf (out.right)), kPeakBound);
        }
}

// The most resonant corners over several seconds of loud noise: the level settles and stays.
TEST (SingularityBounds, ResonantCornersStayBoundedOverSeconds)
{
    const size_t second = 48000;
    const auto in = whiteNoise (4 * second, 11);

    for (const auto& corner : { Corner { 0.0f, 100.0f, 100.0f, 0.0f, 6.0f, 0.0f, 0.0f },
                                Corner { 0.1f, 100.0f, 100.0f, 50.0f, 6.0f, 0.0f, 0.0f },
                                Corner { 0.1f, 0.0f, 100.0f, 50.0f, 6.0f, 1.0f, 0.0f } })
    {
        Rig rig (48000);
        apply (rig, corner);
        rig.set ("Tri-Chorus", 1.0f);
        rig.set ("Attack", 1.0f);
        const auto out = rig.render (in);
        ASSERT_TRUE (allFinite (out.left) && allFinite (out.right));

        for (const auto* channel : { &out.left, &out.right })
        {
            const float early = peakOf (*channel, second, 2 * second);
            const float late = peakOf (*channel, 3 * second, 4 * second);
            EXPECT_LT (late, kPeakBound);
            EXPECT_LT (late, 2.0f * early);
        }
    }
}
