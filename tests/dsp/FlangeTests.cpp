/*
 * Tests an eight-line feedback delay engine through its control registry. FlangeRig builds the
 * engine, binds its controls, runs init, then applies the fixed module values and the card
 * settings, and renders in blocks; an optional observer can read per-line state through probeLine
 * after every frame. The checks cover the declared controls, the network's line lengths, decay
 * gain, Hadamard mixing and loop crossover, the random and sine modulation, bypass, level and mix,
 * the shared sine table, reset, extreme rates and settings, and bit-exact output across block
 * sizes and vector kernels. The order matters: init resets every control to its declared value, so
 * settings must be applied after it.
 */
#include <gtest/gtest.h>

#include "source/dsp/engines/Flange.h"
#include "source/dsp/engines/MapUI.h"
#include "tests/support/ControlTreeRecorder.h"
#include "tests/support/GainGlide.h"
#include "tests/support/Signals.h"
#include "tests/support/VectorKernels.h"

#include <array>
#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The values the Vevar Ovezaz module sets on every preparation.
void applyModuleExtras (MapUI& registry)
{
    // These names are labels with a space. The registry resolves labels as well as paths, and the
    // path form of this control uses "Min_Delay".
    registry.setParamValue ("Min Delay", 8.6f);
    registry.setParamValue ("Max Delay", 13.5f);
    registry.setParamValue ("SinLFO", 46.3f);
    registry.setParamValue ("RandomLFO", 75.7f);
    registry.setParamValue ("SmoothClicks", 0.1f);

    // One rate per line, written to Rate0 through Rate7. They equal the initial values the
    // declarations test expects, so this only restores them.
    const float rates[] { 0.7f, 0.6f, 0.8f, 0.6f, 1.3f, 0.8f, 0.7f, 0.7f };
    for (int k = 0; k < 8; ++k)
        registry.setParamValue ("Rate" + std::to_string (k), rates[k]);
}

// What the card drives, at the card's defaults unless a test changes it.
struct CardSettings
{
    // Tests fill these fields by aggregate initialisation from the front, so the field order
    // matters: { 2.0f, 100.0f } sets gangRate and gangDepth and keeps the other defaults.
    float gangRate = 1.0f;
    float gangDepth = 20.0f;
    float decay = 0.5f;
    float outputLevel = -3.0f;
    float mix = 60.0f;
    float bypass = 0.0f;
    float smoothClicks = 0.1f;
};

// This runs after applyModuleExtras, so the card's smoothClicks replaces the value set there.
void applyCard (MapUI& registry, const CardSettings& card)
{
    registry.setParamValue ("GangRate", card.gangRate);
    registry.setParamValue ("GangDepth", card.gangDepth);
    registry.setParamValue ("Decay", card.decay);
    registry.setParamValue ("OutputLevel", card.outputLevel);
    registry.setParamValue ("Mix", card.mix);
    registry.setParamValue ("Bypass", card.bypass);
    registry.setParamValue ("SmoothClicks", card.smoothClicks);
}

using Stereo = StereoSignal;

// Both channels are all zeros, the same length.
Stereo silence (size_t length)
{
    return { std::vector<float> (length), std::vector<float> (length) };
}

// An engine as the Vevar Ovezaz module holds it: initialised, extras applied, card at defaults.
struct FlangeRig
{
    std::unique_ptr<flangeDSP> engine = std::make_unique<flangeDSP>();
    MapUI registry;

    // buildUserInterface must come first so the registry holds the control zones. init then resets
    // them to their declared values, and the extras and the card overwrite those afterwards.
    explicit FlangeRig (int rate, const CardSettings& card = {})
    {
        engine->buildUserInterface (&registry);
        engine->init (rate);
        applyModuleExtras (registry);
        applyCard (registry, card);
    }

    // The name may be a full path or a label.
    void set (const std::string& name, float value) { registry.setParamValue (name, value); }

    // Renders in blocks of 256 frames; `perSample` sees the engine after every frame when given.
    template <typename Observer>
    Stereo render (const Stereo& input, Observer&& perSample)
    {
        // The output is sized from the input's left channel, and both channels are cut into the
        // same blocks.
        Stereo out { std::vector<float> (input.left.size()), std::vector<float> (input.left.size()) };
        // Whether an observer was given is decided at compile time: passing nullptr selects the
        // unobserved path with no per-frame call.
        constexpr bool observed = ! std::is_same_v<std::decay_t<Observer>, std::nullptr_t>;
        // With an observer, blocks are one frame long, so the callback sees the engine's state
        // after every single frame.
        const size_t block = observed ? 1 : 256;

        for (size_t start = 0; start < input.left.size(); start += block)
        {
            // The last block may be shorter. For example, 9000 frames give 35 blocks of 256 and a
            // final block of 40.
            const int n = (int) std::min (block, input.left.size() - start);
            // compute takes non-const float pointers for its inputs, so const is cast away here.
            float* ins[] { const_cast<float*> (input.left.data() + start), const_cast<float*> (input.right.data() + start) };
            float* outs[] { out.left.data() + start, out.right.data() + start };
            engine->compute (n, ins, outs);

            // The observer receives the index of the frame just rendered.
            if constexpr (observed)
                perSample (start);
        }

        return out;
    }

    Stereo render (const Stereo& input) { return render (input, nullptr); }
};

// Returns the largest absolute sample, or 0 for an empty or silent channel.
float peak (const std::vector<float>& x)
{
    float p = 0.0f;
    for (float v : x)
        p = std::max (p, std::abs (v));
    return p;
}

using Declarations = std::vector<std::pair<std::string, std::string>>;
} // namespace

//==============================================================================
TEST (FlangeControls, DeclaresEveryControlWithPathRangeAndHints)
{
    // Expected holds one declared control: its path, initial value, range, step, and metadata
    // pairs in declaration order.
    struct Expected { std::string path; float init, min, max, step; Declarations hints; };
    const Declarations knob2 { { "2", "" }, { "style", "knob" } };
    const Declarations logScale { { "scale", "log" } };

    // The rows are in the order buildUserInterface declares the controls, and the comparison below
    // matches them index by index.
    std::vector<Expected> expected {
        { "/Flange/Bypass", 0, 0, 0, 0, { { "0", "" } } },   // a button declares no range
        { "/Flange/0x00/Main/Decay", 0.3f, 0.1f, 2, 0.01f, knob2 },
        { "/Flange/0x00/Main/OutputLevel", -3, -70, 20, 0.1f, { { "3", "" }, { "style", "knob" } } },
        { "/Flange/0x00/Main/Mix", 100, 0, 100, 0.1f, { { "4", "" }, { "style", "knob" } } },
        { "/Flange/0x00/Advanced/Min_Delay", 2.2f, 0.1f, 20, 0.1f, { { "0", "" }, { "style", "knob" } } },
        { "/Flange/0x00/Advanced/Max_Delay", 5.8f, 0.1f, 20, 0.1f, { { "1", "" }, { "style", "knob" } } },
        { "/Flange/0x00/Advanced/SinLFO", 50, 0, 100, 0.1f, knob2 },
        { "/Flange/0x00/Advanced/RandomLFO", 50, 0, 100, 0.1f, { { "3", "" }, { "style", "knob" } } },
        { "/Flange/0x00/Advanced/SmoothClicks", 0.065f, 0.01f, 0.2f, 0.001f, { { "4", "" }, { "style", "knob" } } },
    };

    const float rates[] { 0.7f, 0.6f, 0.8f, 0.6f, 1.3f, 0.8f, 0.7f, 0.7f };
    // The eight Rate controls declare a log scale and initial values equal to the module's rates.
    for (int k = 0; k < 8; ++k)
        expected.push_back ({ "/Flange/DelayGroup/RateGroup/Rate" + std::to_string (k), rates[k], 0.1f, 10, 0.001f, logScale });
    expected.push_back ({ "/Flange/DelayGroup/RateGroup/0x00/Main/GangRate", 1, 0.01f, 10, 0.001f,
                          { { "0", "" }, { "scale", "log" }, { "style", "knob" } } });
    for (int k = 0; k < 8; ++k)
        expected.push_back ({ "/Flange/DelayGroup/DepthGroup/Depth" + std::to_string (k), 100, 0, 100, 0.1f, {} });
    expected.push_back ({ "/Flange/DelayGroup/DepthGroup/0x00/Main/GangDepth", 10, 0, 100, 0.1f,
                          { { "1", "" }, { "style", "knob" } } });

    // init runs after buildUserInterface so that each zone holds its declared initial value when
    // checked at the end of the loop.
    flangeDSP engine;
    ControlTreeRecorder ui;
    engine.buildUserInterface (&ui);
    engine.init (48000);

    const auto controls = ui.controls();
    // There are 9 main and advanced controls, 8 rates, GangRate, 8 depths and GangDepth: 27 in
    // all.
    ASSERT_EQ (controls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i].path);
        const auto& c = *controls[i];
        EXPECT_EQ (c.path, expected[i].path);
        EXPECT_FLOAT_EQ (c.init, expected[i].init);
        EXPECT_FLOAT_EQ (c.min, expected[i].min);
        EXPECT_FLOAT_EQ (c.max, expected[i].max);
        EXPECT_FLOAT_EQ (c.step, expected[i].step);
        EXPECT_EQ (c.declarations, expected[i].hints);
        EXPECT_FLOAT_EQ (*c.zone, expected[i].init) << "init sets every control to its declared value";
    }

    const std::vector<std::pair<std::string, std::string>> boxes {
        { "/Flange/", "" }, { "/Flange/0x00/", "1" }, { "/Flange/0x00/Main/", "0" }, { "/Flange/0x00/Advanced/", "1" },
        { "/Flange/DelayGroup/", "2" }, { "/Flange/DelayGroup/RateGroup/", "0" },
        { "/Flange/DelayGroup/RateGroup/0x00/", "1" }, { "/Flange/DelayGroup/RateGroup/0x00/Main/", "0" },
        { "/Flange/DelayGroup/DepthGroup/", "1" },
        { "/Flange/DelayGroup/DepthGroup/0x00/", "1" }, { "/Flange/DelayGroup/DepthGroup/0x00/Main/", "0" },
    };
    // Each box with its path and the key of its ordering declaration.
    std::vector<std::pair<std::string, std::string>> boxDeclarations;
    // Each box is recorded with the key of its last declaration, or an empty string when it has
    // none.
    for (const auto* box : ui.boxes())
        boxDeclarations.emplace_back (box->path + "/", box->declarations.empty() ? "" : box->declarations.back().first);
    EXPECT_EQ (boxDeclarations, boxes);
}

TEST (FlangeControls, RegistryReachesControlsByPathAndLabel)
{
    flangeDSP engine;
    MapUI registry;
    engine.buildUserInterface (&registry);
    engine.init (48000);

    EXPECT_EQ (registry.getPathMap().size(), 27u);
    // Matching path and label counts show that no label is shared between two controls.
    EXPECT_EQ (registry.getLabelMap().size(), 27u) << "every label is unique";

    float* gangRate = registry.getZone ("/Flange/DelayGroup/RateGroup/0x00/Main/GangRate");
    ASSERT_NE (gangRate, nullptr);
    EXPECT_EQ (gangRate, registry.getZone ("GangRate"));

    float* minDelay = registry.getZone ("/Flange/0x00/Advanced/Min_Delay");
    ASSERT_NE (minDelay, nullptr);
    EXPECT_EQ (minDelay, registry.getZone ("Min Delay"));
    // Only the path uses the underscore; the label keeps its space, so "Min_Delay" alone finds
    // nothing.
    EXPECT_EQ (registry.getZone ("Min_Delay"), nullptr);

    // Later preparations recompute constants only: the module's values stay.
    applyModuleExtras (registry);
    // instanceConstants and instanceClear leave the control zones alone, unlike init, so the
    // module's 8.6 survives while the sample rate changes.
    engine.instanceConstants (96000);
    engine.instanceClear();
    EXPECT_FLOAT_EQ (*minDelay, 8.6f);
    EXPECT_EQ (engine.getSampleRate(), 96000);
}

//==============================================================================
TEST (FlangeNetwork, BaseLengthsAt96kHzWithTheModulesPathLengths)
{
    // Each base length is a prime power, for example 2048 = 2^11 and 6859 = 19^3.
    const auto lengths = engine::primePowerLineLengths (8.6f, 13.5f, 96000.0f);
    const std::array<float, 8> expected { 2048, 2187, 3125, 2401, 1331, 2197, 4913, 6859 };
    EXPECT_EQ (lengths, expected);
}

TEST (FlangeNetwork, DecayGainFallsSixtyDecibelsInDecayTime)
{
    // The gain is 10^(-3 L / (fs T)). For L = 6859, fs = 96000 and T = 2, the exponent is about
    // -0.1072, which gives about 0.781.
    EXPECT_NEAR (flangeDSP::decayGain (6859.0f, 96000.0f, 2.0f), std::pow (10.0f, -3.0f * 6859.0f / 192000.0f), 1e-6f);
    EXPECT_NEAR (flangeDSP::decayGain (6859.0f, 96000.0f, 2.0f), 0.78f, 0.005f);

    // Passes in Decay seconds: the gain to that power is -60 dB.
    const float passes = 96000.0f * 0.5f / 2197.0f;
    // A 2197-sample line makes about 21.85 passes in 0.5 s at 96 kHz, and the gain raised to that
    // power is 10^-3.
    EXPECT_NEAR (std::pow (flangeDSP::decayGain (2197.0f, 96000.0f, 0.5f), passes), 0.001f, 1e-6f);

    // A zero decay silences the loop instead of dividing by zero.
    EXPECT_EQ (flangeDSP::decayGain (2048.0f, 48000.0f, 0.0f), 0.0f);
}

TEST (FlangeNetwork, HadamardFollowsTheBitParityRule)
{
    // Feeding each unit vector gives one column of the transform. Entry k of column j is +1 when k
    // & j has an even bit count, and -1 otherwise. For j = 3: k = 1 gives -1 and k = 3 gives +1.
    // The entries are not normalised.
    for (size_t j = 0; j < 8; ++j)
    {
        std::array<float, 8> v {};
        v[j] = 1.0f;
        hadamard8 (v);

        for (size_t k = 0; k < 8; ++k)
            EXPECT_EQ (v[k], __builtin_popcount ((unsigned) (k & j)) % 2 == 0 ? 1.0f : -1.0f) << "k " << k << " j " << j;
    }
}

// The loop filter's response to a unit impulse.
static std::vector<float> loopFilterImpulseResponse (float fs, size_t length)
{
    // The coefficients are derived for the rate, then a fresh filter is fed a unit impulse
    // followed by zeros.
    FlangeCrossoverCoeffs coeffs;
    coeffs.set (fs);
    FlangeLoopFilter filter;

    std::vector<float> response (length);
    for (size_t i = 0; i < response.size(); ++i)
        response[i] = filter.process (i == 0 ? 1.0f : 0.0f, coeffs);
    return response;
}

// The magnitude of the loop filter's response, from its impulse response, at a few frequencies.
static std::vector<double> crossoverMagnitudes (float fs, const std::vector<double>& frequencies)
{
    // The magnitude at each frequency is a direct DFT sum over a 16384-sample impulse response.
    const auto response = loopFilterImpulseResponse (fs, 16384);

    std::vector<double> magnitudes;
    for (double f : frequencies)
    {
        std::complex<double> sum;
        for (size_t i = 0; i < response.size(); ++i)
            sum += (double) response[i] * std::polar (1.0, -2.0 * M_PI * f * (double) i / fs);
        magnitudes.push_back (std::abs (sum));
    }
    return magnitudes;
}

// The loop filter as its design reads, in double precision: third-order Butterworth splits at
// the four cutoffs, from the highest down, each band above a split passing the all-passes of
// the splits below it, and the five bands summed.
static std::vector<double> fiveBandImpulseResponse (float fs, size_t length)
{
    FlangeCrossoverCoeffs coeffs;
    coeffs.set (fs);
    constexpr size_t splits = FlangeCrossoverCoeffs::splitCount;

    // Each split's coefficients are designed at the prewarped cutoff.
    std::array<engine::ThirdOrderCoeffs, splits> split {};
    for (size_t i = 0; i < splits; ++i)
        split[i].set (engine::prewarp (coeffs.cutoffs[i], fs));

    std::array<engine::BasicThirdOrderHighPass<double>, splits> highs;
    std::array<engine::BasicThirdOrderLowPass<double>, splits> lows;
    // For n splits, band i passes the n-1-i all-passes of the splits after it, which totals
    // n(n-1)/2 sections.
    std::array<engine::BasicSecondOrderSection<double>, splits * (splits - 1) / 2> allPasses;

    std::vector<double> response (length);
    for (size_t n = 0; n < length; ++n)
    {
        // rest holds what lies below every split taken so far; the input is a unit impulse at n =
        // 0.
        double rest = n == 0 ? 1.0 : 0.0;
        std::array<double, splits> bands {};
        for (size_t i = 0; i < splits; ++i)
        {
            // Split i sends its high-pass output to band i and passes its low-pass output on to
            // the next, lower split.
            bands[i] = highs[i].process (rest, split[i]);
            rest = lows[i].process (rest, split[i]);
        }

        // The sum starts from the lowest band, which has no split below it and so needs no
        // all-pass.
        double sum = rest;
        size_t allPass = 0;
        for (size_t band = 0; band < splits; ++band)
        {
            double y = bands[band];
            // The allPass counter walks through the sections in the same order on every sample, so
            // each section keeps its own state.
            for (size_t later = band + 1; later < splits; ++later)
                y = allPasses[allPass++].allPass (y, split[later].second);
            sum += y;
        }
        response[n] = sum;
    }
    return response;
}

TEST (FlangeNetwork, LoopFilterRespondsAsTheFiveBandCrossoverAtEveryRate)
{
    for (float fs : { 8000.0f, 11025.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f })
    {
        SCOPED_TRACE (fs);
        const auto cascade = loopFilterImpulseResponse (fs, 8192);
        const auto bands = fiveBandImpulseResponse (fs, 8192);

        double largest = 0.0;
        for (size_t i = 0; i < cascade.size(); ++i)
            largest = std::max (largest, std::abs ((double) cascade[i] - bands[i]));

        // Float rounding of a response whose first samples are near 1.
        EXPECT_LT (largest, 1.0e-5);
        // This sample is checked to be nonzero so the comparison is not just two matching
        // impulses.
        EXPECT_GT (std::abs (bands[1]), 1.0e-3) << "the response is not a plain impulse";
    }
}

TEST (FlangeNetwork, LoopFilterBandsSumToAnAllPassAtEveryRate)
{
    for (float fs : { 8000.0f, 11025.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f })
    {
        SCOPED_TRACE (fs);
        std::vector<double> frequencies;
        // The frequencies rise in 15% steps from 20 Hz to just below 0.49 fs; below, the four
        // round frequencies are added where the rate allows them.
        for (double f = 20.0; f < 0.49 * fs; f *= 1.15)
            frequencies.push_back (f);
        for (double f : { 500.0, 1000.0, 2000.0, 4000.0 })
            if (f < 0.49 * fs)
                frequencies.push_back (f);

        const auto magnitudes = crossoverMagnitudes (fs, frequencies);
        // A magnitude of 1 within 0.2% at every frequency means the summed bands form an all-pass.
        for (size_t i = 0; i < frequencies.size(); ++i)
            EXPECT_NEAR (magnitudes[i], 1.0, 2e-3) << frequencies[i] << " Hz";
    }
}

TEST (FlangeNetwork, CrossoverCutoffsStayBelowNyquist)
{
    for (float fs : { 8000.0f, 8800.0f, 11025.0f, 48000.0f })
    {
        FlangeCrossoverCoeffs coeffs;
        coeffs.set (fs);
        for (size_t i = 0; i < coeffs.cutoffs.size(); ++i)
        {
            EXPECT_LE (coeffs.cutoffs[i], 0.45f * fs) << fs;
            // Each cutoff is its design frequency, or 0.45 fs if that is lower.
            EXPECT_EQ (coeffs.cutoffs[i], std::min (FlangeCrossoverCoeffs::designFrequencies[i], 0.45f * fs));
        }
    }

    FlangeCrossoverCoeffs at8k;
    at8k.set (8000.0f);
    // 0.45 × 8000 = 3600.
    EXPECT_FLOAT_EQ (at8k.cutoffs[0], 3600.0f) << "the 4 kHz split would sit past Nyquist";
}

//==============================================================================
TEST (FlangeRandom, GeneratorSequenceGivesLineSevenTheFirstStep)
{
    // Reference: the same recurrence in 64-bit arithmetic reduced modulo 2^32.
    uint64_t reference = 0;
    // The reference applies the same recurrence to a 64-bit value and reduces it modulo 2^32.
    const auto referenceStep = [&reference]
    {
        reference = ((reference + 12345u) * 1103515245u) % 4294967296u;
        // Reinterprets the state as a signed 32-bit value and divides by 2^31, so 0x80000000 maps
        // to -1.
        return (float) (int64_t) (reference >= 2147483648u ? (int64_t) reference - 4294967296ll : (int64_t) reference) / 2147483648.0f;
    };

    FlangeNoise noise;
    for (int sample = 0; sample < 1000; ++sample)
    {
        const auto candidates = noise.nextCandidates();
        for (int line = 7; line >= 0; --line)
            ASSERT_FLOAT_EQ (candidates[(size_t) line], referenceStep()) << "sample " << sample << " line " << line;
        ASSERT_EQ (noise.getState(), (uint32_t) reference);
    }

    // The unsigned product wraps modulo 2^32, the same as the reference.
    EXPECT_EQ (FlangeNoise::step (0), 12345u * 1103515245u);
    EXPECT_FLOAT_EQ (FlangeNoise::toBipolar (0x80000000u), -1.0f);
}

TEST (FlangeRandom, FirstHoldHappensAtTheFirstPhaseWrap)
{
    // At 16384 Hz a rate of 2 x 1 Hz advances the phase by exactly 2^-13: it wraps on sample 8192.
    // Line 7 at 2 x 2 Hz wraps on sample 4096.
    FlangeRig rig (16384, { 2.0f, 100.0f });
    rig.set ("Rate0", 1.0f);
    rig.set ("Rate7", 2.0f);

    // Replays a fresh generator for sample + 1 calls, which is only valid if the engine advances
    // its generator exactly once per frame.
    const auto candidateAt = [] (int sample, int line)
    {
        FlangeNoise n;
        std::array<float, 8> c {};
        for (int s = 0; s <= sample; ++s)
            c = n.nextCandidates();
        return c[(size_t) line];
    };

    std::vector<float> held0, held7;
    // Because an observer is given, rendering goes frame by frame, so index i holds each line's
    // held value after frame i.
    rig.render (silence (9000), [&] (size_t)
    {
        held0.push_back (rig.engine->probeLine (0).heldRandom);
        held7.push_back (rig.engine->probeLine (7).heldRandom);
    });

    for (int i = 0; i < 8192; ++i)
        ASSERT_EQ (held0[(size_t) i], 0.0f) << i;
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (held7[(size_t) i], 0.0f) << i;

    EXPECT_EQ (held0[8192], candidateAt (8192, 0));
    EXPECT_EQ (held7[4096], candidateAt (4096, 7));
    EXPECT_EQ (held7[8191], candidateAt (4096, 7)) << "held until the next wrap";
    EXPECT_EQ (held7[8192], candidateAt (8192, 7));
    EXPECT_NE (held0[8192], 0.0f);
}

TEST (FlangeRandom, SlowPhasesAdvanceInDoublePrecision)
{
    // 0.001 Hz at 8 kHz: a single-precision phase would drift by whole parts in a thousand.
    FlangeRig rig (8000, { 0.01f });
    rig.set ("Rate0", 0.1f);
    // The increment is built from the same float values, widened to double.
    const double increment = (double) 0.1f * (double) 0.01f / 8000.0;

    rig.render (silence (80000));
    // After 80000 frames the probed phase holds 79999 increments. The 1e-12 tolerance is reachable
    // only in double precision.
    EXPECT_NEAR (rig.engine->probeLine (0).phase, 79999.0 * increment, 1e-12);
}

//==============================================================================
struct SweepCase
{
    const char* name;
    float sinLFO, randomLFO, gangDepth;
    // moves says whether the test expects the delay to sweep.
    bool moves;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo (const SweepCase& c, std::ostream* os) { *os << c.name; }

class FlangeSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P (FlangeSweep, LinesMoveOnlyWithBothAmountAndDepth)
{
    const auto& c = GetParam();
    // A gangRate of 10 lets half a second of noise cover a wide sweep.
    FlangeRig rig (48000, { 10.0f, c.gangDepth });
    rig.set ("SinLFO", c.sinLFO);
    rig.set ("RandomLFO", c.randomLFO);

    // These are the delays at which a line that does not move must sit.
    const auto lengths = engine::primePowerLineLengths (8.6f, 13.5f, 48000.0f);
    std::array<float, 8> lowest, highest;
    lowest.fill (1e9f);
    highest.fill (-1e9f);

    rig.render (stereoWhiteNoise (24000, 1), [&] (size_t)
    {
        for (size_t k = 0; k < 8; ++k)
        {
            const float d = rig.engine->probeLine ((int) k).delay;
            lowest[k] = std::min (lowest[k], d);
            highest[k] = std::max (highest[k], d);
        }
    });

    for (size_t k = 0; k < 8; ++k)
    {
        // A moving line must span more than 20 samples; a still one must sit exactly on its base
        // length at every frame.
        if (c.moves)
            EXPECT_GT (highest[k] - lowest[k], 20.0f) << "line " << k;
        else
        {
            EXPECT_EQ (lowest[k], lengths[k]) << "line " << k;
            EXPECT_EQ (highest[k], lengths[k]) << "line " << k;
        }
    }
}

// The instantiated tests are named after each case's name field.
INSTANTIATE_TEST_SUITE_P (Flange, FlangeSweep, ::testing::Values (
    SweepCase { "ModuleAmounts", 46.3f, 75.7f, 100.0f, true },
    SweepCase { "NoSweepAmounts", 0.0f, 0.0f, 100.0f, false },
    SweepCase { "GangDepthZero", 46.3f, 75.7f, 0.0f, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (FlangeSweep, StaticLinesDelayAnImpulseByTheirBaseLengths)
{
    // The card sets gangRate 1, gangDepth 100 and decay 2. With both sweep amounts at zero, each
    // line sits on its base length.
    FlangeRig rig (96000, { 1.0f, 100.0f, 2.0f });
    rig.set ("SinLFO", 0.0f);
    rig.set ("RandomLFO", 0.0f);

    // The impulse goes into the left input at frame 0. 7000 frames reach beyond the longest base
    // length, 6859.
    auto impulse = silence (7000);
    impulse.left[0] = 1.0f;

    std::array<int, 8> firstSound;
    firstSound.fill (-1);
    std::array<float, 8> firstValue {};
    // Records the first frame at which each line's output becomes nonzero, and that output.
    rig.render (impulse, [&] (size_t i)
    {
        for (size_t k = 0; k < 8; ++k)
            if (firstSound[k] < 0 && rig.engine->probeLine ((int) k).output != 0.0f)
            {
                firstSound[k] = (int) i;
                firstValue[k] = rig.engine->probeLine ((int) k).output;
            }
    });

    // These are the 96 kHz base lengths from the network test above.
    const std::array<int, 8> expected { 2048, 2187, 3125, 2401, 1331, 2197, 4913, 6859 };
    for (size_t k = 0; k < 8; ++k)
    {
        EXPECT_EQ (firstSound[k], expected[k]) << "line " << k;
        // A value near 1 means the first pass carries the impulse unscaled and the integer delay
        // reads it exactly.
        EXPECT_NEAR (firstValue[k], 1.0f, 1e-5f) << "line " << k;
    }
}

//==============================================================================
TEST (FlangeRing, LongestSweptLineAt192kHzIsReached)
{
    // Line 4 is 11^4 = 14641 samples at 192 kHz; the full sweep adds 463 + 757.
    const float longest = flangeDSP::longestDelay (192000.0f, 8.6f, 13.5f, 46.3f, 75.7f, 1.0f);
    // 14641 + 463 + 757 = 15861 samples.
    EXPECT_NEAR (longest, 14641.0f + 463.0f + 757.0f, 0.01f);

    // The Lagrange read's farthest tap lies three samples past the delay.
    EXPECT_LE (longest + 3.0f, (float) flangeDSP::maxTap);
    EXPECT_GT (flangeDSP::ringSize, (size_t) flangeDSP::maxTap);

    // Static lines: line 4 really echoes after 14641 samples, not at a clamped tap.
    FlangeRig rig (192000, { 1.0f, 100.0f, 2.0f });
    rig.set ("SinLFO", 0.0f);
    rig.set ("RandomLFO", 0.0f);

    auto impulse = silence (15000);
    impulse.left[0] = 1.0f;
    int firstSound = -1;
    rig.render (impulse, [&] (size_t i)
    {
        if (firstSound < 0 && rig.engine->probeLine (4).output != 0.0f)
            firstSound = (int) i;
    });
    EXPECT_EQ (firstSound, 14641);
}

//==============================================================================
TEST (FlangeOutput, BypassPassesInputsExactlyWhileTheNetworkRunsOn)
{
    // The card sets gangRate 5, gangDepth 100, decay 2, level +12 and mix 100, so the network is
    // loud and long-lived.
    FlangeRig rig (48000, { 5.0f, 100.0f, 2.0f, 12.0f, 100.0f });
    const auto first = stereoWhiteNoise (4800, 3);
    // The first render fills the network so that bypass has wet sound to hide.
    rig.render (first);

    // The switch ramps over 10 ms; from then on the inputs pass exactly.
    rig.set ("Bypass", 1.0f);
    const auto input = stereoWhiteNoise (4800, 4);
    const auto output = rig.render (input);
    // Frame 240 is 5 ms into the 480-frame ramp, so some wet signal still shows.
    EXPECT_NE (output.left[240], input.left[240]);
    for (size_t i = 480; i < input.left.size(); ++i)
    {
        ASSERT_EQ (output.left[i], input.left[i]) << i;
        ASSERT_EQ (output.right[i], input.right[i]) << i;
    }

    // What circulated while bypassed decays unheard; un-bypassing shows it has not vanished.
    rig.set ("Bypass", 0.0f);
    // Only silence goes in after un-bypassing, so any output above 1e-3 must come from what
    // circulated during bypass.
    const auto after = rig.render (silence (4800));
    EXPECT_GT (peak (after.left), 1e-3f);
}

TEST (FlangeOutput, BypassFeedsTheNetworkSilence)
{
    // The sixth field sets bypass to 1 from the start, so the noise is fed in while bypassed.
    FlangeRig rig (48000, { 5.0f, 100.0f, 2.0f, 12.0f, 100.0f, 1.0f });
    rig.render (stereoWhiteNoise (9600, 5));

    rig.set ("Bypass", 0.0f);
    const auto after = rig.render (silence (9600));
    // Exact silence after un-bypassing shows the network received nothing during the 9600 bypassed
    // frames.
    EXPECT_EQ (peak (after.left), 0.0f);
    EXPECT_EQ (peak (after.right), 0.0f);
}

// Automating GAIN: the wet level follows OutputLevel sample by sample, from where it stood, and
// settles exactly on the new level. The right input is silent, so the right output is wet only.
TEST (FlangeOutput, OutputLevelGlidesAndSettlesExactly)
{
    // Both rigs get identical settings and the same first render; only the second rig's level then
    // moves from -3 to -21 dB, a change of 18 dB.
    FlangeRig steady (48000, { 1.0f, 20.0f, 0.5f, -3.0f, 100.0f }), moved (48000, { 1.0f, 20.0f, 0.5f, -3.0f, 100.0f });
    const Stereo first { whiteNoise (24000, 13), Signal (24000, 0.0f) }, second { whiteNoise (48000, 14), Signal (48000, 0.0f) };
    steady.render (first);
    moved.render (first);
    moved.set ("OutputLevel", -21.0f);
    const auto a = steady.render (second), b = moved.render (second);

    // Only the right channels are compared; the last two arguments are the 18 dB change and a
    // count of 24000 frames.
    expectGainGlides (a.right, b.right, -18.0f, 24000);   // 22 time constants later
}

TEST (FlangeOutput, SecondInputComesOutDryScaledByOneMinusMix)
{
    for (float mixPercent : { 0.0f, 60.0f, 100.0f })
    {
        SCOPED_TRACE (mixPercent);
        FlangeRig rig (48000, { 1.0f, 20.0f, 0.5f, -3.0f, mixPercent });

        // The left input stays silent and the right input carries noise.
        Stereo input = silence (24000);
        input.right = stereoWhiteNoise (24000, 7).right;
        const auto output = rig.render (input);

        EXPECT_EQ (peak (output.left), 0.0f) << "nothing reaches the network from input 1";

        // The Mix smoother settles within half a second, to within the few parts in 10^5 where a
        // single-precision one-pole stops moving (below -80 dB of the input).
        const float dryShare = 1.0f - mixPercent / 100.0f;
        // Checked only from frame 20000, once the Mix smoother has settled.
        for (size_t i = 20000; i < 24000; ++i)
            ASSERT_NEAR (output.right[i], input.right[i] * dryShare, 1e-4f * std::abs (input.right[i])) << i;
    }
}

//==============================================================================
TEST (FlangeTable, SineTableIsFilledOnceAndShared)
{
    // Four engines initialise at once, so a table filled more than once would show in the count
    // below.
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<flangeDSP>> engines;
    for (int i = 0; i < 4; ++i)
        engines.push_back (std::make_unique<flangeDSP>());
    for (auto& e : engines)
        threads.emplace_back ([&e] { e->init (44100); });
    for (auto& t : threads)
        t.join();

    // Initialising again at another rate must not refill the table.
    engines[0]->init (96000);
    EXPECT_EQ (flangeDSP::sineTableFillCount(), 1);

    // Two calls returning the same address show there is one shared table.
    const auto& table = flangeDSP::ftbl0flangeDSPSIG0();
    EXPECT_EQ (&table, &flangeDSP::ftbl0flangeDSPSIG0());
    // The table holds one period in 65536 entries: index 16384 is a quarter period (value 1) and
    // 49152 is three quarters (value -1).
    EXPECT_EQ (table[0], 0.0f);
    EXPECT_FLOAT_EQ (table[16384], 1.0f);
    EXPECT_NEAR (table[49152], -1.0f, 1e-6f);
    EXPECT_NEAR (table[1000], std::sin (1000.0 * 2.0 * M_PI / 65536.0), 1e-6);
}

//==============================================================================
TEST (FlangeReset, ClearSilencesEverythingWrittenSinceTheLastClear)
{
    // A short run (partial ring), a run that wraps the ring several times, and two clears in a row.
    for (size_t written : { (size_t) 700, (size_t) 100000, (size_t) 0 })
    {
        SCOPED_TRACE (written);
        FlangeRig rig (96000, { 10.0f, 100.0f, 2.0f, 12.0f, 100.0f });
        // Even written = 0 renders 1000 frames, so the double-clear case also starts with a filled
        // network.
        rig.render (stereoWhiteNoise (written + 1000, 9));
        rig.engine->instanceClear();
        // A second clear straight after the first must still leave silence.
        if (written == 0)
            rig.engine->instanceClear();

        // 20000 frames at 96 kHz is far longer than the longest base line of 6859.
        const auto after = rig.render (silence (20000));
        EXPECT_EQ (peak (after.left), 0.0f);
        EXPECT_EQ (peak (after.right), 0.0f);
    }
}

TEST (FlangeReset, ClearRestartsLfosGeneratorAndSmoothers)
{
    // The card sets gangRate 3, gangDepth 100, decay 1, level 0 and mix 80.
    FlangeRig rig (48000, { 3.0f, 100.0f, 1.0f, 0.0f, 80.0f });
    const auto input = stereoWhiteNoise (12000, 11);
    const auto first = rig.render (input);

    // These extra frames move the modulation, the generator, the smoothers and the rings away from
    // their starting state.
    rig.render (stereoWhiteNoise (30000, 12));
    rig.engine->instanceClear();
    const auto second = rig.render (input);

    // Bit-identical output means the clear brought back every piece of state that affects output
    // to where the first render began; the controls stay unchanged in between.
    EXPECT_EQ (first.left, second.left);
    EXPECT_EQ (first.right, second.right);
}

//==============================================================================
TEST (FlangeEdges, FiniteAndBoundedAtEveryCardCornerAndRate)
{
    // Fields follow CardSettings' order: gangRate, gangDepth, decay, outputLevel, mix, bypass,
    // smoothClicks.
    const std::vector<CardSettings> corners {
        {},
        { 10.0f, 100.0f, 0.1f, 12.0f, 100.0f },
        { 10.0f, 100.0f, 2.0f, 12.0f, 100.0f },
        { 0.0f, 100.0f, 1.0f, 12.0f, 100.0f },                // tempo rate 0: the sweep stops
        { 0.01f, 0.0f, 2.0f, -70.0f, 0.0f },
        { 30.0f, 100.0f, 2.0f, 12.0f, 50.0f, 0.0f, 1e-9f },    // fast tempo rate, unsmoothed random
        { 1e-6f, 100.0f, 2.0f, 12.0f, 100.0f, 0.0f, 0.0f },
        { 1.0f, 100.0f, 2.0f, 12.0f, 100.0f, 1.0f },            // bypassed
        { 10.0f, 100.0f, 0.1f, 12.0f, 100.0f, 0.0f, 0.2f },
    };

    for (int rate : { 8000, 11025, 16000, 22050, 44100, 48000, 88200, 96000, 176400, 192000, 384000 })
        for (size_t c = 0; c < corners.size(); ++c)
        {
            SCOPED_TRACE ("rate " + std::to_string (rate) + " corner " + std::to_string (c));
            FlangeRig rig (rate, corners[c]);
            // The noise seed follows the corner index, so each corner hears different noise.
            const auto out = rig.render (stereoWhiteNoise (4096, (unsigned) c));
            ASSERT_TRUE (allFinite (out.left) && allFinite (out.right));
            // A bound of 64 is about +36 dB.
            EXPECT_LT (peak (out.left), 64.0f);
            EXPECT_LT (peak (out.right), 64.0f);
        }
}

TEST (FlangeEdges, ZeroFramesChangeNothing)
{
    FlangeRig rig (48000);
    // A zero-frame call with null buffers must not touch them or advance any state, so the silent
    // render that follows stays silent.
    rig.engine->compute (0, nullptr, nullptr);
    const auto out = rig.render (silence (256));
    EXPECT_EQ (peak (out.left), 0.0f);
}

//==============================================================================
// The lines run in two SSE2 vectors or, where the processor has AVX2, in one AVX vector: the same
// operations in the same order, so the same bits, and the state passes between the two kernels
// at any block boundary.
// The line reads of a block may run ahead of its writes only as far as no read can reach
// them: however the host cuts the audio into blocks, the same bits come out, with lines long and
// barely swept (the card), short and swept past their length, and long enough for some frames.
TEST (FlangeNetwork, OutputDoesNotDependOnHowTheHostCutsBlocks)
{
    struct LinesCase
    {
        const char* name;
        int rate;
        float minMetres, maxMetres, sinLFO, randomLFO;
        CardSettings card;
    };

    const LinesCase cases[] {
        { "the card's lines at its defaults", 48000, 8.6f, 13.5f, 46.3f, 75.7f, {} },
        { "the card's lines swept fast and deep", 44100, 8.6f, 13.5f, 46.3f, 75.7f, { 10.0f, 100.0f, 2.0f, 12.0f, 100.0f } },
        { "short lines swept past their length", 44100, 0.1f, 0.4f, 100.0f, 100.0f, { 10.0f, 100.0f, 1.0f, 0.0f, 100.0f } },
        { "lines some frames longer than their sweep", 48000, 1.0f, 2.0f, 5.0f, 4.0f, { 3.0f, 100.0f, 1.0f, 0.0f, 100.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto input = stereoWhiteNoise (20000, 9);

        // Each block size gets a fresh rig, so every run starts from the same state.
        auto renderInBlocks = [&] (int block)
        {
            FlangeRig rig (c.rate, c.card);
            rig.set ("Min Delay", c.minMetres);
            rig.set ("Max Delay", c.maxMetres);
            rig.set ("SinLFO", c.sinLFO);
            rig.set ("RandomLFO", c.randomLFO);
            Stereo out = silence (input.left.size());
            for (size_t start = 0; start < input.left.size(); start += (size_t) block)
            {
                const int n = (int) std::min ((size_t) block, input.left.size() - start);
                float* ins[] { const_cast<float*> (input.left.data() + start), const_cast<float*> (input.right.data() + start) };
                float* outs[] { out.left.data() + start, out.right.data() + start };
                rig.engine->compute (n, ins, outs);
            }
            return out;
        };

        // One-frame blocks are the reference. The other sizes include an odd size (7) and 4096,
        // which is longer than some lines.
        const auto frameByFrame = renderInBlocks (1);
        for (int block : { 7, 128, 512, 4096 })
        {
            const auto blocks = renderInBlocks (block);
            // Vector equality here compares every sample exactly.
            EXPECT_EQ (blocks.left, frameByFrame.left) << block;
            EXPECT_EQ (blocks.right, frameByFrame.right) << block;
        }
    }
}

TEST (FlangeKernels, BothVectorUnitsGiveTheSameBitsAndHandOverBetweenAnyBlocks)
{
    struct KernelCase
    {
        const char* name;
        int rate;
        int block;
        CardSettings card, changedHalfway;
    };

    const KernelCase cases[] {
        { "defaults", 48000, 512, {}, { 3.0f, 60.0f, 1.5f, 0.0f, 80.0f } },
        { "fast deep sweep, long decay, one-frame blocks", 96000, 1, { 10.0f, 100.0f, 2.0f, 12.0f, 100.0f },
          { 10.0f, 100.0f, 0.1f, 12.0f, 100.0f } },
        { "unsmoothed random, bypassed halfway, odd blocks", 44100, 37, { 30.0f, 100.0f, 2.0f, 12.0f, 50.0f, 0.0f, 1e-9f },
          { 30.0f, 100.0f, 2.0f, 12.0f, 50.0f, 1.0f, 1e-9f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The input is half a second of noise at each case's rate.
        const auto input = stereoWhiteNoise ((size_t) c.rate / 2, 5);

        expectTheSameBitsOnEveryKernel ([&] (Kernels kernels)
        {
            FlangeRig rig (c.rate, c.card);
            // Each call builds a fresh rig for the Kernels value it is given. The callback handed
            // to renderOnKernels applies the changedHalfway settings through the registry.
            return renderOnKernels (kernels, *rig.engine, input, c.block, [&] { applyCard (rig.registry, c.changedHalfway); });
        });
    }
}
