/*
 * Runs the eight-line swept flanger for each block. readControls turns the controls into a
 * BlockSettings, holding costly derived values until their inputs change. compute then hands those
 * settings to one frame loop, AVX2 or baseline, over state that the init functions prepare.
 * instanceConstants sets everything that follows the rate and marks the decay gains stale.
 * instanceClear resets only the ring contents written since the last clear, before zeroing the
 * counters that clearing needs. The sine table is shared by all instances and filled once per
 * process.
 */
#include "FlangeFrames.h"
#include "source/dsp/kernels/VectorUnit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace
{
// exp(-ln 1000 x L / (fs x D)) equals 10^(-3 L / (fs x D)), so a loop of length fs x D samples
// falls to 0.001 per pass.
constexpr float kSixtyDecibelsLn = 6.9077554f;       // ln 1000
constexpr float kSweepSamplesPerUnit = 10.0f;        // SinLFO and RandomLFO are in tens of samples
constexpr float kSineStep = 9.58738019e-05f;         // 2 pi / 65536
constexpr float kTinySmoothingTime = 1.1920929e-7f;  // below this the random sweep is unsmoothed
// A zero or negative rate x decay is floored to this, so the exponent stays at or below zero for
// any non-negative length.
constexpr float kMinDecayProduct = 1.0e-9f;          // keeps the decay gain at or below 1

// Incremented only inside the table's one-time fill.
std::atomic<int> sineTableFills { 0 };
} // namespace

//==============================================================================
void FlangeCrossoverCoeffs::set (float fs) noexcept
{
    for (size_t i = 0; i < splits.size(); ++i)
    {
        // Each cutoff is held below Nyquist and then prewarped for the bilinear transform, so low
        // rates still get four valid splits.
        cutoffs[i] = engine::cutoffBelowNyquist (designFrequencies[i], fs);
        splits[i].set (engine::prewarp (cutoffs[i], fs));
    }

    // At 96 kHz this is false, and the loop filter runs the five bands instead of the all-pass
    // cascade.
    cascade = fs <= highestCascadeRate;
}

void hadamard8 (std::array<float, 8>& values) noexcept
{
    // Applies the lane transform to a plain array: the low four values and the high four go in as
    // two four-lane halves and are stored back in place.
    auto low = engine::loadLanes (values.data());
    auto high = engine::loadLanes (values.data() + 4);
    engine::hadamard8 (low, high);
    engine::storeLanes (values.data(), low);
    engine::storeLanes (values.data() + 4, high);
}

//==============================================================================
const flangeDSP::SineTable& flangeDSP::ftbl0flangeDSPSIG0()
{
    // Zero-initialised static storage, filled exactly once: the guard of `filled` makes a second
    // thread wait until the first has finished.
    static SineTable table {};
    // The initialiser of a static local runs once even under concurrent first calls. Entry 0 is
    // skipped because sin 0 is already the zero of the zero-initialised table.
    static const bool filled = []
    {
        for (int i = 1; i < sineTableSize; ++i)
            table[(size_t) i] = std::sin (kSineStep * (float) i);

        sineTableFills.fetch_add (1);
        return true;
    }();

    (void) filled;
    return table;
}

int flangeDSP::sineTableFillCount()
{
    return sineTableFills.load();
}

float flangeDSP::decayGain (float lengthSamples, float rate, float decaySeconds) noexcept
{
    // For example, L = 480, rate 48000 and 0.3 s give 10^(-480 x 3 / 14400) = 10^-0.1, about 0.794
    // per pass.
    return std::exp (-kSixtyDecibelsLn * lengthSamples / std::max (rate * decaySeconds, kMinDecayProduct));
}

float flangeDSP::sweepReach (float sinAmount, float randomAmount, float depthFraction) noexcept
{
    // Absolute values count negative amounts as reach too. At the defaults 50, 50 and a 0.1 depth,
    // the reach is 10 x 100 x 0.1 = 100 samples.
    return kSweepSamplesPerUnit * (std::abs (sinAmount) + std::abs (randomAmount)) * std::abs (depthFraction);
}

float flangeDSP::longestDelay (float rate, float minMetres, float maxMetres,
                               float sinAmount, float randomAmount, float depthFraction) noexcept
{
    const auto lengths = engine::primePowerLineLengths (minMetres, maxMetres, rate);
    return *std::max_element (lengths.begin(), lengths.end()) + sweepReach (sinAmount, randomAmount, depthFraction);
}

flangeDSP::LineProbe flangeDSP::probeLine (int line) const noexcept
{
    // An out-of-range index reads the nearest end line rather than past the arrays.
    const int k = std::clamp (line, 0, lineCount - 1);
    return { phases[(size_t) k], lineVectors.heldRandom[k], lineVectors.delay[k], lineVectors.output[k] };
}

//==============================================================================
void flangeDSP::buildUserInterface (UI* ui)
{
    static constexpr const char* rateLabels[] { "Rate0", "Rate1", "Rate2", "Rate3", "Rate4", "Rate5", "Rate6", "Rate7" };
    static constexpr const char* depthLabels[] { "Depth0", "Depth1", "Depth2", "Depth3", "Depth4", "Depth5", "Depth6", "Depth7" };

    // Passes the arguments on in addKnob's order, with no scale or unit hint.
    const auto knob = [ui] (float* zone, const char* order, const char* label, float init, float min, float max, float step)
    {
        engine::addKnob (ui, label, zone, order, init, min, max, step);
    };

    // The gang control of a rate or depth group sits in its own "0x00" / "Main" pair of boxes.
    const auto gangBox = [ui] (auto&& addControl)
    {
        ui->declare (nullptr, "1", "");
        ui->openHorizontalBox ("0x00");
        ui->declare (nullptr, "0", "");
        ui->openHorizontalBox ("Main");
        addControl();
        ui->closeBox();
        ui->closeBox();
    };

    ui->openVerticalBox ("Flange");
    ui->declare (&bypass, "0", "");
    ui->addCheckButton ("Bypass", &bypass);

    ui->declare (nullptr, "1", "");
    ui->openHorizontalBox ("0x00");
    ui->declare (nullptr, "0", "");
    ui->openHorizontalBox ("Main");
    knob (&decay, "2", "Decay", 0.3f, 0.1f, 2.0f, 0.01f);
    knob (&outputLevel, "3", "OutputLevel", -3.0f, -70.0f, 20.0f, 0.1f);
    knob (&mix, "4", "Mix", 100.0f, 0.0f, 100.0f, 0.1f);
    ui->closeBox();
    ui->declare (nullptr, "1", "");
    ui->openHorizontalBox ("Advanced");
    knob (&minDelay, "0", "Min Delay", 2.2f, 0.1f, 20.0f, 0.1f);
    knob (&maxDelay, "1", "Max Delay", 5.8f, 0.1f, 20.0f, 0.1f);
    knob (&sinLFO, "2", "SinLFO", 50.0f, 0.0f, 100.0f, 0.1f);
    knob (&randomLFO, "3", "RandomLFO", 50.0f, 0.0f, 100.0f, 0.1f);
    knob (&smoothClicks, "4", "SmoothClicks", 0.065f, 0.01f, 0.2f, 0.001f);
    ui->closeBox();
    ui->closeBox();

    ui->declare (nullptr, "2", "");
    ui->openHorizontalBox ("DelayGroup");

    ui->declare (nullptr, "0", "");
    ui->openHorizontalBox ("RateGroup");
    // These must match the rates in instanceResetUserInterface, or a reset would disagree with the
    // declared defaults.
    static constexpr std::array<float, lineCount> initialRates { 0.7f, 0.6f, 0.8f, 0.6f, 1.3f, 0.8f, 0.7f, 0.7f };
    for (size_t k = 0; k < (size_t) lineCount; ++k)
    {
        ui->declare (&rates[k], "scale", "log");
        ui->addVerticalSlider (rateLabels[k], &rates[k], initialRates[k], 0.1f, 10.0f, 0.001f);
    }
    gangBox ([&]
    {
        engine::addKnob (ui, "GangRate", &gangRate, "0", 1.0f, 0.01f, 10.0f, 0.001f, "log");
    });
    ui->closeBox();

    ui->declare (nullptr, "1", "");
    ui->openHorizontalBox ("DepthGroup");
    for (size_t k = 0; k < (size_t) lineCount; ++k)
        ui->addVerticalSlider (depthLabels[k], &depths[k], 100.0f, 0.0f, 100.0f, 0.1f);
    gangBox ([&] { knob (&gangDepth, "1", "GangDepth", 10.0f, 0.0f, 100.0f, 0.1f); });
    ui->closeBox();

    ui->closeBox();
    ui->closeBox();
}

void flangeDSP::metadata (Meta* m)
{
    m->declare ("name", "Flange");
    m->declare ("description", "eight-line feedback delay network with swept reads");
}

void flangeDSP::init (int rate)
{
    // Fills the shared table before the first block, then runs the same initialisation order as
    // EngineBase.
    ftbl0flangeDSPSIG0();
    instanceInit (rate);
}

void flangeDSP::instanceConstants (int rate)
{
    sampleRate = rate;
    // sampleRate keeps the rate as given. fs is the clamped rate that every coefficient uses.
    fs = engine::clampedRate (rate);
    smoothing = engine::smootherPole (fs);
    bypassStep = engine::switchRampStep (fs);
    crossover.set (fs);
    outputLowPassCoeffs.set (fs);
    // NaN compares unequal to any decay, so the next decay check recomputes every gain for the new
    // lengths in samples.
    gainDecay = std::numeric_limits<float>::quiet_NaN();   // lengths in samples follow the rate
}

void flangeDSP::instanceResetUserInterface()
{
    bypass = 0.0f;
    decay = 0.3f;
    outputLevel = -3.0f;
    mix = 100.0f;
    minDelay = 2.2f;
    maxDelay = 5.8f;
    sinLFO = 50.0f;
    randomLFO = 50.0f;
    smoothClicks = 0.065f;
    rates = { 0.7f, 0.6f, 0.8f, 0.6f, 1.3f, 0.8f, 0.7f, 0.7f };
    gangRate = 1.0f;
    depths.fill (100.0f);
    gangDepth = 10.0f;
}

void flangeDSP::instanceClear()
{
    // Runs on the audio thread at a transport start: only what was written since the last clear.
    for (auto& ring : rings)
        ring.clearRecent (writeCounter, samplesSinceClear);

    lineVectors = {};
    phases.fill (0.0);

    noise.clear();
    started = false;
    decaySmoother.clear();
    mixSmoother.clear();
    wetLevelSmoother.clear();
    bypassRamp = 0.0f;
    outputLowPass.clear();

    writeCounter = 0;
    samplesSinceClear = 0;
}

//==============================================================================
flangeDSP::BlockSettings flangeDSP::readControls() noexcept
{
    BlockSettings s;
    // Any value from 0.5 up counts as bypassed.
    s.bypassTarget = bypass >= 0.5f ? 1.0f : 0.0f;
    // Each RememberedValue recomputes only when its listed inputs change. A non-finite gain
    // becomes 0.
    s.wetLevel = wetLevelGain.get ({ outputLevel }, [this] { return engine::finiteOr (engine::decibelsToGain (outputLevel), 0.0f); });
    s.lengths = lineLengths.get ({ minDelay, maxDelay, fs }, [this] { return engine::primePowerLineLengths (minDelay, maxDelay, fs); });
    s.randomPole = randomSweepPole.get ({ smoothClicks, fs }, [this]
    {
        // Written as a negated >= so that a NaN time also gives pole 0, an unsmoothed random
        // sweep.
        if (! (std::abs (smoothClicks) >= kTinySmoothingTime))
            return 0.0f;
        // For example, at fs 48000 with 0.065 s the pole is exp(-1/3120), about 0.99968.
        return std::clamp (engine::finiteOr (std::exp (-1.0f / (fs * smoothClicks)), 0.0f), 0.0f, 1.0f);
    });

    for (size_t k = 0; k < (size_t) lineCount; ++k)
    {
        // Phase steps in cycles per sample, in double: 0.7 Hz x 1 / 48000 is about 1.46e-5.
        s.increments[k] = (double) rates[k] * (double) gangRate / (double) fs;
        // Each depth is the product of the two percentages as fractions: the default 10 x 100
        // gives 0.1.
        s.depthTargets[k] = (gangDepth / 100.0f) * (depths[k] / 100.0f);
    }

    s.sinSamples = kSweepSamplesPerUnit * sinLFO;
    s.randomSamples = kSweepSamplesPerUnit * randomLFO;
    return s;
}

void flangeDSP::setGainLengths (const std::array<float, lineCount>& lengths) noexcept
{
    // Unchanged lengths leave gainDecay as it is, so the gains are not recomputed.
    if (lengths == gainLengths)
        return;

    gainLengths = lengths;
    gainDecay = std::numeric_limits<float>::quiet_NaN();   // no decay matches: recompute
}

void flangeDSP::compute (int count, float** inputs, float** outputs)
{
    // An empty block touches no state and reads no controls.
    if (count <= 0)
        return;

    const BlockSettings s = readControls();

    // After a clear the bypass ramp and the wet level start where their controls stand: only a
    // change while running glides.
    if (! started)
    {
        bypassRamp = s.bypassTarget;
        wetLevelSmoother.value = s.wetLevel;
    }

    setGainLengths (s.lengths);

    // Both paths get the same settings. Only the baseline path is given lineVectors directly.
    if (engine::vectorUnit() == engine::VectorUnit::avx2)
        computeFramesAvx2 (count, inputs, outputs, s);
    else
        computeFrames (count, inputs, outputs, s, lineVectors);
}
