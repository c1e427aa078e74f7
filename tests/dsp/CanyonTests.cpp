#include <gtest/gtest.h>

#include "source/dsp/engines/Canyon.h"
#include "source/dsp/engines/MapUI.h"
#include "tests/support/GainGlide.h"
#include "tests/support/Signals.h"
#include "tests/support/VectorKernels.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using Signal = std::vector<float>;

struct Stereo
{
    Signal left, right;
};

// One engine with its registry, prepared at a rate; renders whole signals in blocks.
class CanyonRig
{
public:
    explicit CanyonRig (int rate = 48000) : rate (rate)
    {
        dsp->buildUserInterface (&registry);
        dsp->init (rate);
    }

    void set (const std::string& name, float value) { registry.setParamValue (name, value); }

    struct Setting
    {
        const char* name;
        float value;
    };

    void set (std::initializer_list<Setting> settings)
    {
        for (const auto& s : settings)
            set (s.name, s.value);
    }

    // Initial controls and silence again, without building a new (large) engine.
    void restart()
    {
        dsp->instanceResetUserInterface();
        dsp->instanceClear();
    }

    Stereo render (const Signal& left, const Signal& right, int blockSize = 256)
    {
        Stereo out { Signal (left.size()), Signal (left.size()) };

        for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
        {
            const int n = (int) std::min ((size_t) blockSize, left.size() - start);
            float* inputs[] { const_cast<float*> (left.data() + start), const_cast<float*> (right.data() + start) };
            float* outputs[] { out.left.data() + start, out.right.data() + start };
            dsp->compute (n, inputs, outputs);
        }

        return out;
    }

    Stereo render (const Signal& mono) { return render (mono, mono); }

    Stereo renderSilence (size_t samples) { return render (Signal (samples, 0.0f)); }

    // Lines fed straight through: no feedback, wet only, unit level, no pre-delay.
    void makeOpenLines()
    {
        set ({ { "DecayOn", 0.0f }, { "DecayOff", 0.0f }, { "Mix", 100.0f }, { "OutputLevel", 0.0f }, { "PreDelay", 0.0f } });
    }

    // The card's defaults: GORGE on, Size 100 %, PRE DLY 30 ms, FLOW 50 %, GAIN 0 dB, MIX 40 %.
    void makeCardDefaults()
    {
        set ({ { "Toggle", 1.0f }, { "DecayOn", 0.9f }, { "DecayOff", 0.95f }, { "PreDelay", 30.0f },
               { "Min Delay", flowMinDelay (50.0f) }, { "OutputLevel", 0.0f }, { "Mix", 40.0f } });
    }

    static float flowMinDelay (float percent) { return 0.1f + 33.9f * std::pow (percent * 0.01f, 1.0f / 0.45f); }

    size_t samples (double seconds) const { return (size_t) std::lround (seconds * rate); }

    int rate;
    std::unique_ptr<canyonDSP> dsp = std::make_unique<canyonDSP>();
    MapUI registry;
};

Signal concat (Signal a, const Signal& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

Signal impulseAt (size_t samples, size_t position)
{
    Signal s (samples, 0.0f);
    s[position] = 1.0f;
    return s;
}

float peak (const Signal& s, size_t from = 0, size_t to = SIZE_MAX)
{
    float p = 0.0f;
    for (size_t i = from; i < std::min (to, s.size()); ++i)
        p = std::max (p, std::abs (s[i]));
    return p;
}

double energy (const Signal& s, size_t from, size_t to)
{
    double e = 0.0;
    for (size_t i = from; i < std::min (to, s.size()); ++i)
        e += (double) s[i] * s[i];
    return e;
}

size_t firstNonZero (const Signal& s, size_t from)
{
    for (size_t i = from; i < s.size(); ++i)
        if (s[i] != 0.0f)
            return i;
    return s.size();
}
} // namespace

//==============================================================================
// Control tree

TEST (CanyonRegistry, PathsAndLabelsReachTheirControls)
{
    CanyonRig rig;
    const auto& paths = rig.registry.getPathMap();

    const char* expectedPaths[] {
        "/Canyon/Bypass", "/Canyon/0x00/Main/PreDelay", "/Canyon/0x00/Main/DecayOn", "/Canyon/0x00/Main/DecayOff",
        "/Canyon/0x00/Main/OutputLevel", "/Canyon/0x00/Main/Mix", "/Canyon/0x00/Advanced/Min_Delay",
        "/Canyon/0x00/Advanced/Max_Delay", "/Canyon/GateParams/Toggle", "/Canyon/GateParams/Threshold",
        "/Canyon/GateParams/Speed", "/Canyon/GateParams/Hold", "/Canyon/OnParams/Low_Cutoff", "/Canyon/OnParams/Low_Gain",
        "/Canyon/OnParams/High_Cutoff", "/Canyon/OnParams/High_Gain", "/Canyon/OffParams/Low_Cutoff",
        "/Canyon/OffParams/Low_Gain", "/Canyon/OffParams/High_Cutoff", "/Canyon/OffParams/High_Gain"
    };

    EXPECT_EQ (paths.size(), std::size (expectedPaths));
    for (const char* path : expectedPaths)
        EXPECT_EQ (paths.count (path), 1u) << path;

    // The later set wins the shared labels.
    for (const char* label : { "Low Cutoff", "Low Gain", "High Cutoff", "High Gain" })
    {
        std::string underscored (label);
        std::replace (underscored.begin(), underscored.end(), ' ', '_');
        EXPECT_EQ (rig.registry.getZone (label), rig.registry.getZone ("/Canyon/OffParams/" + underscored)) << label;
        EXPECT_NE (rig.registry.getZone (label), rig.registry.getZone ("/Canyon/OnParams/" + underscored)) << label;
    }

    EXPECT_NE (rig.registry.getZone ("Min Delay"), nullptr);
    EXPECT_EQ (rig.registry.getZone ("Min Delay"), rig.registry.getZone ("/Canyon/0x00/Advanced/Min_Delay"));
    EXPECT_EQ (rig.registry.getZone ("Min_Delay"), nullptr);
}

// A UI that records every control's declared initial value and range.
struct DeclarationRecorder : UI
{
    struct Control
    {
        std::string label;
        float* zone;
        float init, min, max;
        bool knob;
    };

    std::vector<Control> controls;
    bool nextIsKnob = false;

    void openTabBox (const char*) override {}
    void openHorizontalBox (const char*) override {}
    void openVerticalBox (const char*) override {}
    void closeBox() override {}
    void addButton (const char* label, float* zone) override { controls.push_back ({ label, zone, 0, 0, 1, false }); }
    void addCheckButton (const char* label, float* zone) override { addButton (label, zone); }
    void addVerticalSlider (const char* label, float* zone, float init, float min, float max, float) override { addSlider (label, zone, init, min, max); }
    void addHorizontalSlider (const char* label, float* zone, float init, float min, float max, float) override { addSlider (label, zone, init, min, max); }
    void addNumEntry (const char* label, float* zone, float init, float min, float max, float) override { addSlider (label, zone, init, min, max); }
    void addHorizontalBargraph (const char*, float*, float, float) override { ADD_FAILURE() << "no bargraphs"; }
    void addVerticalBargraph (const char*, float*, float, float) override { ADD_FAILURE() << "no bargraphs"; }
    void addSoundfile (const char*, const char*, Soundfile**) override {}

    void declare (float* zone, const char* key, const char* value) override
    {
        if (zone != nullptr && std::string (key) == "style" && std::string (value) == "knob")
            nextIsKnob = true;
    }

    void addSlider (const char* label, float* zone, float init, float min, float max)
    {
        controls.push_back ({ label, zone, init, min, max, nextIsKnob });
        nextIsKnob = false;
    }
};

TEST (CanyonRegistry, ResetSetsEveryControlToItsDeclaredInitialValue)
{
    auto dsp = std::make_unique<canyonDSP>();   // too big for the stack
    DeclarationRecorder recorder;
    dsp->buildUserInterface (&recorder);
    ASSERT_EQ (recorder.controls.size(), 20u);

    for (auto& c : recorder.controls)
        *c.zone = 1234.0f;

    dsp->instanceResetUserInterface();

    for (const auto& c : recorder.controls)
    {
        EXPECT_EQ (*c.zone, c.init) << c.label;
        EXPECT_LE (c.min, c.init) << c.label;
        EXPECT_LE (c.init, c.max) << c.label;
        EXPECT_EQ (c.knob, c.label != "Bypass" && c.label != "Toggle") << c.label;
    }
}

//==============================================================================
// Line lengths

TEST (CanyonLines, PrimePowerLengthsAt48kHz)
{
    const auto lengths = engine::primePowerLineLengths (6.0f, 20.0f, 48000.0f);
    const std::array<float, 8> expected { 1024, 729, 625, 2401, 1331, 2197, 4913, 6859 };
    EXPECT_EQ (lengths, expected);
}

TEST (CanyonLines, EngineUsesTheLengthsAndReadsThem)
{
    CanyonRig rig;
    rig.makeOpenLines();
    rig.renderSilence (rig.samples (0.05));
    EXPECT_EQ (rig.dsp->getLineTargets(), engine::primePowerLineLengths (6.0f, 20.0f, 48000.0f));

    // Lines 0 and 1 are the outputs: an impulse arrives after their lengths.
    const size_t at = 100;
    const auto out = rig.render (impulseAt (4000, at), Signal (4000, 0.0f));
    EXPECT_EQ (firstNonZero (out.left, at + 1), at + 1024);
    EXPECT_EQ (firstNonZero (out.right, 0), at + 729);
}

TEST (CanyonLines, EveryLengthTheCardOffersIsReachedAt192kHz)
{
    // Min Delay over the card's whole range with Max Delay at 20 m, and the engine's own extremes.
    float longest = 0.0f;
    for (int percent = 0; percent <= 1000; ++percent)
        for (float maxDelay : { 20.0f, 0.1f, 35.0f })
        {
            const auto lengths = engine::primePowerLineLengths (CanyonRig::flowMinDelay (percent * 0.1f), maxDelay, 192000.0f);
            longest = std::max (longest, *std::max_element (lengths.begin(), lengths.end()));
        }

    EXPECT_EQ (longest, 28561.0f);   // 13^4, far beyond 16384
    EXPECT_LE (longest, canyonDSP::lineTapLimit);
    EXPECT_LT (canyonDSP::lineTapLimit, (float) canyonDSP::lineRingSize);

    // At Min Delay 34 line 1 is 3^9 = 19683 samples long, and it is heard at that delay.
    CanyonRig rig (192000);
    rig.makeOpenLines();
    rig.set ("Min Delay", 34.0f);
    rig.renderSilence (rig.samples (0.02));
    ASSERT_EQ (rig.dsp->getLineTargets()[1], 19683.0f);

    const auto out = rig.render (impulseAt (21000, 10), Signal (21000, 0.0f));
    EXPECT_EQ (firstNonZero (out.right, 0), 10u + 19683u);
}

//==============================================================================
// Dry paths

TEST (CanyonDry, BypassPassesInputsUnchangedAndTheTailSurvives)
{
    CanyonRig rig;
    rig.makeCardDefaults();
    rig.render (whiteNoise (rig.samples (0.3), 1, 0.8f), whiteNoise (rig.samples (0.3), 2, 0.8f));

    // The switch ramps over 10 ms; from then on the inputs pass exactly.
    rig.set ("Bypass", 1.0f);
    const Signal left = whiteNoise (rig.samples (0.2), 3, 0.8f), right = whiteNoise (rig.samples (0.2), 4, 0.8f);
    const auto out = rig.render (left, right);
    const size_t ramp = rig.samples (0.01);
    EXPECT_NE (out.left[ramp / 2], left[ramp / 2]);
    for (size_t i = ramp; i < left.size(); ++i)
    {
        ASSERT_EQ (out.left[i], left[i]) << i;
        ASSERT_EQ (out.right[i], right[i]) << i;
    }

    // Back on: what is left of the tail is heard again.
    rig.set ("Bypass", 0.0f);
    const auto tail = rig.renderSilence (rig.samples (0.05));
    EXPECT_GT (peak (tail.left), 1e-3f);
}

TEST (CanyonDry, BypassedFromAClearPassesInputsFromTheFirstSample)
{
    CanyonRig rig;
    rig.makeCardDefaults();
    rig.set ("Bypass", 1.0f);
    const Signal left = whiteNoise (rig.samples (0.05), 5, 0.8f), right = whiteNoise (rig.samples (0.05), 6, 0.8f);
    const auto out = rig.render (left, right);
    EXPECT_EQ (out.left, left);
    EXPECT_EQ (out.right, right);
}

// Automating GAIN: the wet level follows OutputLevel sample by sample, from where it stood, and
// settles exactly on the new level. The right input is silent, so the right output is wet only.
TEST (CanyonWet, OutputLevelGlidesAndSettlesExactly)
{
    CanyonRig steady, moved;
    for (auto* rig : { &steady, &moved })
    {
        rig->makeCardDefaults();
        rig->set ({ { "Mix", 100.0f }, { "OutputLevel", 0.0f } });
    }

    const Signal input = whiteNoise (72000, 7, 0.5f), silent (48000, 0.0f);
    const Signal first (input.begin(), input.begin() + 24000), second (input.begin() + 24000, input.end());
    steady.render (first, Signal (first.size(), 0.0f));
    moved.render (first, Signal (first.size(), 0.0f));
    moved.set ("OutputLevel", -18.0f);
    const auto a = steady.render (second, silent), b = moved.render (second, silent);

    expectGainGlides (a.right, b.right, -18.0f, 24000);   // 22 time constants later
}

TEST (CanyonDry, RightInputComesOutDryOnly)
{
    for (float mix : { 0.0f, 40.0f, 100.0f })
    {
        CanyonRig rig;
        rig.set ("Mix", mix);
        rig.renderSilence (rig.samples (0.5));   // the mix smoother settles

        const Signal right = whiteNoise (rig.samples (0.5), 1);
        const auto out = rig.render (Signal (right.size(), 0.0f), right);

        // A float smoother stops a few 1e-5 short of its target, hence the tolerance.
        EXPECT_EQ (peak (out.left), 0.0f) << mix;
        for (size_t i = 0; i < right.size(); ++i)
            ASSERT_NEAR (out.right[i], right[i] * (1.0f - mix / 100.0f), 1e-4f * std::abs (right[i]) + 1e-7f) << mix << " at " << i;
    }
}

//==============================================================================
// Gate

TEST (CanyonGate, GainComputerKnee)
{
    struct Case
    {
        float level, threshold, strength, expected;
    };

    const Case cases[] {
        { -10.4f, -12.0f, 100.0f, 1.0f },           // above the knee
        { -12.0f, -12.0f, 100.0f, 0.013335214f },   // -(1.5^2)/6 x 100 = -37.5 dB
        { -13.5f, -12.0f, 100.0f, 1.0e-6f },        // knee floor reached: -120 dB
        { -60.0f, -12.0f, 100.0f, 1.0e-6f },
        { -60.0f, -12.0f, 0.0f, 1.0f },             // gate off: always open
        { -800.0f, 0.0f, 0.0f, 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (canyonGateGain (c.level, c.threshold, c.strength), c.expected, c.expected * 1e-4f) << c.level;
}

TEST (CanyonGate, DetectorPoleNeverGains)
{
    EXPECT_EQ (canyonDetectorPole (0.0f, 48000.0f), 0.0f);
    EXPECT_EQ (canyonDetectorPole (-0.5f, 48000.0f), 0.0f);
    EXPECT_EQ (canyonDetectorPole (std::nanf (""), 48000.0f), 0.0f);
    EXPECT_NEAR (canyonDetectorPole (0.0125f, 48000.0f), std::exp (-1.0f / 600.0f), 1e-7f);
    EXPECT_LT (canyonDetectorPole (0.5f, 192000.0f), 1.0f);
}

TEST (CanyonGate, ToggleOffIgnoresTheClosedGateSet)
{
    const Signal bursts = concat (concat (whiteNoise (9600, 1, 0.9f), Signal (9600, 0.0f)), concat (whiteNoise (4800, 1, 0.05f), Signal (9600, 0.0f)));

    CanyonRig plain, changed;
    changed.set ({ { "DecayOff", 0.2f }, { "Low Cutoff", 400.0f }, { "Low Gain", 0.0f }, { "High Cutoff", 2500.0f }, { "High Gain", -12.0f } });

    const auto a = plain.render (bursts), b = changed.render (bursts);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);

    // With the gate on, the same changes are heard.
    plain.set ("Toggle", 1.0f);
    changed.set ("Toggle", 1.0f);
    EXPECT_NE (plain.render (bursts).left, changed.render (bursts).left);
}

TEST (CanyonGate, ClosesAfterTheHoldWindowOnceTheEnvelopeFalls)
{
    // A 1 kHz square at 0.9 (-0.9 dB), whose magnitude is steady, then silence; no pre-delay so
    // the detector sees it at once.
    const int rate = 48000;
    const size_t loud = 14400, total = 48000;
    const size_t window = (size_t) std::floor ((float) rate * 0.45f);   // Hold 0.45 s
    Signal input (total, 0.0f);
    for (size_t i = 0; i < loud; ++i)
        input[i] = (i % 48 < 24) ? 0.9f : -0.9f;

    std::vector<float> gate;
    Signal leftOut;

    for (float decayOff : { 0.95f, 0.0f })
    {
        CanyonRig rig (rate);
        rig.set ({ { "Toggle", 1.0f }, { "PreDelay", 0.0f }, { "Mix", 100.0f }, { "DecayOn", 0.9f }, { "DecayOff", decayOff } });

        gate.clear();
        leftOut.clear();
        for (size_t i = 0; i < total; ++i)
        {
            const auto out = rig.render (Signal { input[i] }, Signal { 0.0f });
            gate.push_back (rig.dsp->getGateGain());
            leftOut.push_back (out.left[0]);
        }

        // The window still holds the loud passage until its last sample drops out.
        const size_t released = loud + window - 1;
        EXPECT_EQ (gate[loud - 1], 1.0f);
        EXPECT_EQ (gate[released - 1], 1.0f);
        // Then the envelope (12.5 ms) falls from 0.9 to T + 1.5 dB in 13.8 ms and to T - 1.5 dB in 18.1 ms.
        EXPECT_EQ (gate[released + rig.samples (0.013)], 1.0f);
        EXPECT_LT (gate[released + rig.samples (0.015)], 1.0f);
        EXPECT_NEAR (gate[released + rig.samples (0.019)], 1.0e-6f, 1.0e-9f);

        // The closed-gate decay takes over: at 0 the tail ends once the lines have emptied.
        const size_t closed = released + rig.samples (0.019);
        const double late = energy (leftOut, closed + rig.samples (0.2), closed + rig.samples (0.3));
        if (decayOff == 0.0f)
            EXPECT_LT (late, 1e-12);
        else
            EXPECT_GT (late, 1e-3);
    }
}

//==============================================================================
// Hold-window maximum

namespace
{
float bruteForceMaximum (const Signal& a, size_t n, size_t window)
{
    if (window == 0)
        return HoldWindowMaximum::emptyWindow;

    float m = window > n + 1 ? 0.0f : a[n];   // the history before the first value is silence
    for (size_t j = 0; j < window && j <= n; ++j)
        m = std::max (m, a[n - j]);
    return m;
}
} // namespace

TEST (CanyonHoldWindow, MatchesBruteForceForShortWindows)
{
    const Signal values = [] { auto s = whiteNoise (6000, 7); for (auto& x : s) x = std::abs (x); return s; }();

    for (uint32_t window : { 0u, 1u, 2u, 3u, 5u, 8u, 13u, 64u, 255u, 1000u, 4097u })
    {
        auto hold = std::make_unique<HoldWindowMaximum>();
        for (size_t n = 0; n < values.size(); ++n)
            ASSERT_EQ (hold->process (values[n], (uint32_t) n, window), bruteForceMaximum (values, n, window))
                << "window " << window << " at " << n;
    }
}

TEST (CanyonHoldWindow, LongWindowsKeepTheirOldestValue)
{
    // A falling ramp puts each window's maximum at its oldest sample, so an off-by-one shows.
    const size_t length = (1u << 20) + 5000;
    Signal falling (length);
    for (size_t n = 0; n < length; ++n)
        falling[n] = (float) (length - n);

    const uint32_t windows[] { 96000u, 960000u, (1u << 20) + 3u };
    std::vector<std::unique_ptr<HoldWindowMaximum>> holds;
    for (size_t w = 0; w < std::size (windows); ++w)
        holds.push_back (std::make_unique<HoldWindowMaximum>());

    for (size_t n = 0; n < length; ++n)
        for (size_t w = 0; w < std::size (windows); ++w)
        {
            const float got = holds[w]->process (falling[n], (uint32_t) n, windows[w]);
            if (n % 4099 == 0 || n + 1 == windows[w] || n == windows[w] || n + 1 == length)
                ASSERT_EQ (got, bruteForceMaximum (falling, n, windows[w])) << "window " << windows[w] << " at " << n;
        }
}

// A longer hold reaches back to values the shorter one had already passed over, and a shorter one
// drops them again: the window changes length between values, by steps large and small.
TEST (CanyonHoldWindow, AWindowThatGrowsAndShrinksMatchesBruteForce)
{
    const Signal values = [] { auto s = whiteNoise (12000, 5); for (auto& x : s) x = std::abs (x); return s; }();
    const uint32_t lengths[] { 1000u, 1001u, 4000u, 3u, 2999u, 1u, 0u, 7000u, 64u, 65u, 11000u };

    auto hold = std::make_unique<HoldWindowMaximum>();
    for (size_t n = 0; n < values.size(); ++n)
    {
        const uint32_t window = lengths[(n / 37) % std::size (lengths)];
        ASSERT_EQ (hold->process (values[n], (uint32_t) n, window), bruteForceMaximum (values, n, window))
            << "window " << window << " at " << n;
    }
}

// After a clear nothing entered before it is in any window, whatever the counter does.
TEST (CanyonHoldWindow, AClearForgetsEverythingBefore)
{
    auto used = std::make_unique<HoldWindowMaximum>();
    for (uint32_t n = 0; n < 5000; ++n)
        used->process (1.0f, n, 4000);
    used->clear();

    auto fresh = std::make_unique<HoldWindowMaximum>();
    const Signal values = whiteNoise (6000, 9, 0.5f);
    for (uint32_t n = 0; n < values.size(); ++n)
        ASSERT_EQ (used->process (std::abs (values[n]), n + 5000, 4000), fresh->process (std::abs (values[n]), n, 4000)) << n;
}

// The engine forgets by never letting the window reach back past a clear: a used window read
// that way, its counter restarted, answers exactly as a fresh one.
TEST (CanyonHoldWindow, AWindowThatStopsAtTheRestartForgetsEverythingBefore)
{
    auto used = std::make_unique<HoldWindowMaximum>();
    for (uint32_t n = 0; n < 70000; ++n)
        used->process (1.0f, n, 1000);

    auto fresh = std::make_unique<HoldWindowMaximum>();
    const Signal values = whiteNoise (20000, 3, 0.5f);
    for (uint32_t n = 0; n < values.size(); ++n)
        for (uint32_t window : { 3u, 70001u })
            ASSERT_EQ (used->process (std::abs (values[n]), n, std::min (window, n + 1)),
                       fresh->process (std::abs (values[n]), n, window));
}

//==============================================================================
// Crossfading delay reads, observed on a ramp through lines without feedback

namespace
{
struct DelayMove
{
    double before, after;   // the delay just before the change and at the end, in samples
    size_t moving;          // samples spent on the way (more than `margin` from either end)
    double largestStep;     // the largest change of the delay from one sample to the next
};

// Feeds a slow ramp through lines without feedback, sets a control at `changeAt` seconds and
// follows the delay between the ramp and the wet output.
DelayMove followDelayMove (CanyonRig& rig, double seconds, double changeAt, const char* control, float value, double margin)
{
    const float slope = 1e-3f;
    Signal input (rig.samples (seconds));
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = slope * (float) i;

    const size_t change = rig.samples (changeAt);
    const auto first = rig.render (Signal (input.begin(), input.begin() + (std::ptrdiff_t) change));
    rig.set (control, value);
    const auto second = rig.render (Signal (input.begin() + (std::ptrdiff_t) change, input.end()));
    const Signal out = concat (first.left, second.left);

    std::vector<double> delay (input.size());
    for (size_t i = 0; i < input.size(); ++i)
        delay[i] = ((double) input[i] - out[i]) / slope;

    DelayMove move { delay[change - 1], delay.back(), 0, 0.0 };
    for (size_t i = change; i < delay.size(); ++i)
    {
        move.moving += (delay[i] > move.before + margin && delay[i] < move.after - margin) ? 1 : 0;
        move.largestStep = std::max (move.largestStep, std::abs (delay[i] - delay[i - 1]));
    }

    return move;
}
} // namespace

TEST (CanyonCrossfade, LineLengthMovesOver10ms)
{
    CanyonRig rig;
    rig.makeOpenLines();
    const auto move = followDelayMove (rig, 0.7, 0.5, "Min Delay", 12.0f, 1.0);
    ASSERT_EQ (rig.dsp->getLineTargets()[0], 2048.0f);   // line 0: 1024 -> 2048

    // 10 ms at 48 kHz, 2.13 samples per sample; the output low-pass overshoots the bends a little.
    EXPECT_NEAR (move.after - move.before, 1024.0, 0.5);
    EXPECT_NEAR ((double) move.moving, 480.0 * (1022.0 / 1024.0), 4.0);
    EXPECT_LT (move.largestStep, 1024.0 / 480.0 * 1.3);
}

TEST (CanyonCrossfade, PreDelayMovesOverHalfASecond)
{
    CanyonRig rig;
    rig.makeOpenLines();
    rig.set ("PreDelay", 30.0f);
    const auto move = followDelayMove (rig, 3.2, 1.2, "PreDelay", 60.0f, 2.0);   // 1440 -> 2880 samples

    EXPECT_NEAR (move.before, 1440.0 + 1024.0, 6.0);   // plus the output low-pass's few samples
    EXPECT_NEAR (move.after - move.before, 1440.0, 1.5);
    // At least 0.5 s on the way, 0.06 samples per sample (steps below half a sample are the
    // float resolution of the ramp, a jump would be 1440).
    EXPECT_GE (move.moving, (size_t) (24000 * 0.99));
    EXPECT_LT (move.largestStep, 0.5);
}

TEST (CanyonCrossfade, PreDelayOf500msIsHeardAt192kHz)
{
    CanyonRig rig (192000);
    rig.makeOpenLines();
    rig.set ("PreDelay", 500.0f);
    rig.renderSilence (rig.samples (1.1));   // smoother and both 0.5 s crossfades done

    const size_t at = 10;
    const auto out = rig.render (impulseAt (110000, at), Signal (110000, 0.0f));
    const size_t line0 = (size_t) rig.dsp->getLineTargets()[0];
    const size_t arrival = firstNonZero (out.left, at + 1);

    // The float smoother comes to rest about 13 samples (0.07 ms) short of 0.5 s; the old
    // limit would have cut the pre-delay at 48000.
    EXPECT_NEAR ((double) (arrival - at - line0), 96000.0, 20.0);
}

//==============================================================================
// Reset rules

TEST (CanyonReset, ConstantsKeepTheTailClearRestartsSilent)
{
    // Longer than a line ring, so a clear that misses an entry would let old sound through.
    const Signal burst = whiteNoise (48000, 1, 0.8f);
    CanyonRig kept, constants, cleared, fresh;

    for (auto* rig : { &kept, &constants, &cleared })
    {
        rig->makeCardDefaults();
        rig->render (burst);
    }
    fresh.makeCardDefaults();

    constants.dsp->instanceConstants (48000);
    cleared.dsp->instanceClear();

    const auto keptTail = kept.renderSilence (9600);
    const auto constantsTail = constants.renderSilence (9600);
    EXPECT_GT (peak (keptTail.left), 1e-3f);
    EXPECT_EQ (constantsTail.left, keptTail.left);
    EXPECT_EQ (constantsTail.right, keptTail.right);

    EXPECT_EQ (peak (cleared.renderSilence (9600).left), 0.0f);

    // The cheap clear forgot everything: the cleared engine now behaves like a fresh one.
    cleared.dsp->instanceClear();
    const Signal later = whiteNoise (48000, 9, 0.8f);
    const auto a = cleared.render (later), b = fresh.render (later);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

//==============================================================================
// Edges: finite and bounded everywhere the card or the engine's ranges can go

TEST (CanyonEdges, CardCornersStayFiniteAndBounded)
{
    const Signal input = concat (whiteNoise (2400, 1), Signal (2400, 0.0f));
    CanyonRig rig;

    for (int corner = 0; corner < 128; ++corner)
    {
        auto bit = [corner] (int b) { return ((corner >> b) & 1) != 0; };
        rig.restart();
        const float decayOn = bit (0) ? 0.9f : 0.5f;
        rig.set ("DecayOn", decayOn);
        rig.set ("DecayOff", decayOn + 0.05f);
        rig.set ("PreDelay", bit (1) ? 500.0f : 0.0f);
        rig.set ("Min Delay", bit (2) ? 34.0f : 0.1f);
        rig.set ("OutputLevel", bit (3) ? 12.0f : -70.0f);
        rig.set ("Mix", bit (4) ? 100.0f : 0.0f);
        rig.set ("Toggle", bit (5) ? 1.0f : 0.0f);
        rig.set ("Bypass", bit (6) ? 1.0f : 0.0f);

        const auto out = rig.render (input);
        ASSERT_TRUE (allFinite (out.left) && allFinite (out.right)) << "corner " << corner;
        EXPECT_LT (std::max (peak (out.left), peak (out.right)), 64.0f) << "corner " << corner;
    }
}

TEST (CanyonEdges, LongestCardTailDecays)
{
    // Size 100 % with the gate on (closed-gate decay 0.95), the longest lines, full-scale noise.
    CanyonRig rig;
    rig.makeCardDefaults();
    rig.set ("Min Delay", 34.0f);
    rig.set ("Mix", 100.0f);
    const auto out = rig.render (concat (whiteNoise (rig.samples (1.0), 1), Signal (rig.samples (3.0), 0.0f)));

    // Loop gain 0.95 per pass of about 80 ms: an RT60 near 10 s, so every half second loses
    // a few dB.
    const size_t end = rig.samples (1.0);
    double previous = energy (out.left, end, end + rig.samples (0.5));
    for (double t = 0.5; t < 3.0; t += 0.5)
    {
        const double next = energy (out.left, end + rig.samples (t), end + rig.samples (t + 0.5));
        EXPECT_LT (next, previous * 0.8) << t;
        previous = next;
    }
    EXPECT_LT (peak (out.left), 16.0f);
}

TEST (CanyonEdges, EveryRateFrom8kTo384kStaysFiniteAndBounded)
{
    for (int rate : { 8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 384000 })
    {
        CanyonRig rig (rate);

        for (float highCutoff : { 7000.0f, 12000.0f })
        {
            rig.restart();
            rig.makeCardDefaults();
            rig.set ("Mix", 100.0f);
            rig.set ("OutputLevel", 12.0f);
            rig.set ("/Canyon/OnParams/High_Cutoff", highCutoff);
            rig.set ("High Cutoff", highCutoff);

            const auto out = rig.render (concat (whiteNoise (rig.samples (0.2), 1), Signal (rig.samples (0.1), 0.0f)));
            ASSERT_TRUE (allFinite (out.left) && allFinite (out.right)) << rate;
            EXPECT_LT (std::max (peak (out.left), peak (out.right)), 64.0f) << rate << " Hz, high cutoff " << highCutoff;
        }
    }
}

TEST (CanyonEdges, CrossoversStayBelowNyquistAtLowRates)
{
    // At 8 kHz a 7 kHz or 12 kHz crossover is past Nyquist: held at 3.6 kHz the loop stays a
    // decaying reverb instead of an unstable filter.
    CanyonRig rig (8000);
    rig.makeCardDefaults();
    rig.set ("Toggle", 0.0f);
    rig.set ("Mix", 100.0f);
    rig.set ("/Canyon/OnParams/High_Cutoff", 12000.0f);
    const auto out = rig.render (concat (whiteNoise (8000, 1), Signal (16000, 0.0f)));

    ASSERT_TRUE (allFinite (out.left) && allFinite (out.right));
    EXPECT_LT (peak (out.left), 16.0f);
    EXPECT_LT (energy (out.left, 20000, 24000), energy (out.left, 8000, 12000) * 1e-2);
}

TEST (CanyonEdges, EngineRangeExtremesStayFinite)
{
    const std::vector<std::vector<CanyonRig::Setting>> cases {
        { { "DecayOn", 1.005f }, { "DecayOff", 1.005f }, { "/Canyon/OnParams/Low_Gain", 0.0f }, { "/Canyon/OnParams/High_Gain", 0.0f },
          { "Low Gain", 0.0f }, { "High Gain", 0.0f }, { "Min Delay", 0.1f }, { "OutputLevel", 20.0f }, { "Mix", 100.0f } },
        { { "DecayOn", 0.0f }, { "DecayOff", 0.0f } },
        { { "DecayOn", 1.0f }, { "DecayOff", 1.0f }, { "Mix", 100.0f } },
        { { "Min Delay", 34.0f }, { "Max Delay", 0.1f } },
        { { "Min Delay", 35.0f }, { "Max Delay", 35.0f } },
        { { "Speed", 1.0f }, { "Toggle", 1.0f } },
        { { "Speed", 500.0f }, { "Toggle", 1.0f } },
        { { "Speed", 0.0f }, { "Toggle", 1.0f } },
        { { "Threshold", -70.0f }, { "Toggle", 1.0f } },
        { { "Threshold", 0.0f }, { "Toggle", 1.0f } },
        { { "Hold", 0.001f }, { "Toggle", 1.0f } },
        { { "Hold", 5.0f }, { "Toggle", 1.0f } },
        { { "Hold", 0.0f }, { "Toggle", 1.0f } },
        { { "Low Cutoff", 500.0f }, { "High Cutoff", 2000.0f }, { "Low Gain", -12.0f }, { "High Gain", -12.0f }, { "Toggle", 1.0f } },
        { { "OutputLevel", -70.0f }, { "PreDelay", 500.0f } },
    };

    for (int rate : { 8000, 192000 })
    {
        CanyonRig rig (rate);

        for (size_t c = 0; c < cases.size(); ++c)
        {
            rig.restart();
            for (const auto& s : cases[c])
                rig.set (s.name, s.value);   // an initializer list cannot be built from a vector

            const size_t length = rig.samples (0.35);
            const auto out = rig.render (concat (whiteNoise (rig.samples (0.25), 1), Signal (rig.samples (0.1), 0.0f)), Signal (length, 0.0f));
            ASSERT_TRUE (allFinite (out.left) && allFinite (out.right)) << "case " << c << " at " << rate;
            // Even a growing loop (decay above 1) is held by the line ceiling.
            EXPECT_LT (peak (out.left), 10.0f * canyonDSP::lineCeiling * 1.5f) << "case " << c << " at " << rate;
        }
    }
}

TEST (CanyonEdges, GrowingLoopIsHeldFinite)
{
    // Decay 1.005 with 0 dB bands gains half a percent per pass; with lines of a few samples the
    // loop would overflow within seconds. The line ceiling holds it.
    CanyonRig rig (8000);
    rig.set ({ { "/Canyon/OnParams/Low_Gain", 0.0f }, { "/Canyon/OnParams/High_Gain", 0.0f }, { "Low Gain", 0.0f },
               { "High Gain", 0.0f }, { "DecayOn", 1.005f }, { "DecayOff", 1.005f }, { "Min Delay", 0.1f },
               { "Max Delay", 0.1f }, { "Mix", 100.0f }, { "OutputLevel", 20.0f } });

    const auto out = rig.render (concat (whiteNoise (8000, 1), Signal (rig.samples (11.0), 0.0f)));
    ASSERT_TRUE (allFinite (out.left) && allFinite (out.right));
    EXPECT_GT (peak (out.left), 100.0f);   // it did grow
    EXPECT_LT (peak (out.left), 10.0f * canyonDSP::lineCeiling * 1.5f);
}

//==============================================================================
// Loop filter

namespace
{
std::complex<double> responseAt (const std::vector<float>& impulseResponse, double frequency, double fs)
{
    std::complex<double> sum;
    for (size_t n = 0; n < impulseResponse.size(); ++n)
        sum += (double) impulseResponse[n] * std::polar (1.0, -2.0 * M_PI * frequency * (double) n / fs);
    return sum;
}

std::vector<float> loopImpulseResponse (float fs, float lowHz, float highHz, float lowGainDb, float highGainDb)
{
    CanyonLoopCoeffs coeffs;
    coeffs.set (engine::prewarp (lowHz, fs), engine::prewarp (highHz, fs), std::pow (10.0f, lowGainDb / 20.0f), std::pow (10.0f, highGainDb / 20.0f));
    CanyonLoopFilter filter;
    std::vector<float> h (32768);
    for (size_t n = 0; n < h.size(); ++n)
        h[n] = filter.process (n == 0 ? 1.0f : 0.0f, coeffs);
    return h;
}
} // namespace

TEST (CanyonLoopFilter, UnityBandGainsMakeAnAllPass)
{
    const float fs = 48000.0f;
    for (auto [low, high] : { std::pair { 50.0f, 7000.0f }, std::pair { 500.0f, 2000.0f }, std::pair { 120.0f, 12000.0f } })
    {
        const auto h = loopImpulseResponse (fs, low, high, 0.0f, 0.0f);
        for (double f : { 10.0, 50.0, 200.0, 1000.0, 5000.0, 12000.0, 20000.0, 23900.0 })
            EXPECT_NEAR (std::abs (responseAt (h, f, fs)), 1.0, 1e-3) << low << "/" << high << " at " << f << " Hz";
    }

    // The band gains shape it: -6 dB well below and well above the crossovers, unity between.
    const auto shaped = loopImpulseResponse (fs, 100.0f, 7000.0f, -6.0f, -6.0f);
    EXPECT_NEAR (std::abs (responseAt (shaped, 10.0, fs)), 0.5012, 0.01);
    EXPECT_NEAR (std::abs (responseAt (shaped, 1000.0, fs)), 1.0, 0.01);
    EXPECT_NEAR (std::abs (responseAt (shaped, 22000.0, fs)), 0.5012, 0.01);
}

TEST (CanyonLoopFilter, LosslessLoopNeitherGainsNorLoses)
{
    // Decay 1 and 0 dB bands: after an impulse the network's energy stays put.
    CanyonRig rig;
    rig.set ({ { "DecayOn", 1.0f }, { "/Canyon/OnParams/Low_Gain", 0.0f }, { "/Canyon/OnParams/High_Gain", 0.0f },
               { "Mix", 100.0f }, { "OutputLevel", 0.0f }, { "PreDelay", 0.0f } });
    rig.renderSilence (rig.samples (0.5));

    const auto out = rig.render (impulseAt (rig.samples (3.0), 0), Signal (rig.samples (3.0), 0.0f));
    const double second = energy (out.left, rig.samples (1.0), rig.samples (2.0)) + energy (out.right, rig.samples (1.0), rig.samples (2.0));
    const double third = energy (out.left, rig.samples (2.0), rig.samples (3.0)) + energy (out.right, rig.samples (2.0), rig.samples (3.0));
    EXPECT_GT (second, 0.0);
    EXPECT_NEAR (third / second, 1.0, 0.2);
}

//==============================================================================
// The loop filters of the eight lines, in two SSE2 vectors or one AVX vector, give the same bits.
TEST (CanyonKernels, BothVectorUnitsGiveTheSameBitsAndHandOverBetweenAnyBlocks)
{
    struct KernelCase
    {
        const char* name;
        int rate;
        int block;
        std::vector<CanyonRig::Setting> settings, changedHalfway;
    };

    const std::vector<KernelCase> cases {
        { "card defaults, gate threshold and band gains moved", 48000, 512,
          { { "Toggle", 1.0f }, { "DecayOn", 0.9f }, { "DecayOff", 0.95f }, { "PreDelay", 30.0f }, { "Mix", 40.0f } },
          { { "Threshold", -40.0f }, { "Low Gain", -12.0f }, { "High Gain", 0.0f } } },
        { "growing loop held by the ceiling, one-frame blocks", 96000, 1,
          { { "DecayOn", 1.005f }, { "DecayOff", 1.005f }, { "Low Gain", 0.0f }, { "High Gain", 0.0f },
            { "/Canyon/OnParams/Low_Gain", 0.0f }, { "/Canyon/OnParams/High_Gain", 0.0f }, { "Min Delay", 0.1f },
            { "Max Delay", 0.1f }, { "Mix", 100.0f } },
          { { "Bypass", 1.0f } } },
        { "lines and pre-delay moving, odd blocks", 44100, 37, { { "Toggle", 1.0f }, { "Speed", 1.0f }, { "Hold", 0.001f } },
          { { "Min Delay", 30.0f }, { "Max Delay", 2.0f }, { "PreDelay", 300.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto input = stereoWhiteNoise ((size_t) c.rate / 2, 9);

        expectTheSameBitsOnEveryKernel ([&] (Kernels kernels)
        {
            CanyonRig rig (c.rate);
            for (const auto& s : c.settings)
                rig.set (s.name, s.value);

            return renderOnKernels (kernels, *rig.dsp, input, c.block, [&]
            {
                for (const auto& s : c.changedHalfway)
                    rig.set (s.name, s.value);
            });
        });
    }
}
