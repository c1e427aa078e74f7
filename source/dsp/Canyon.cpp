#include "Canyon.h"

#include <algorithm>
#include <cmath>

namespace
{
// Control declarations: initial value, minimum, maximum, step.
struct SliderRange
{
    float init, min, max, step;
};

constexpr SliderRange preDelayRange { 30.0f, 0.0f, 500.0f, 0.1f };
// Decay multiplies every line output in the loop; its range reaches just past 1, so the line
// writes are clamped further on.
constexpr SliderRange decayOnRange { 0.9f, 0.0f, 1.005f, 0.0001f };
constexpr SliderRange decayOffRange { 0.95f, 0.0f, 1.005f, 0.0001f };
constexpr SliderRange outputLevelRange { -15.0f, -70.0f, 20.0f, 0.1f };
constexpr SliderRange mixRange { 40.0f, 0.0f, 100.0f, 0.1f };
constexpr SliderRange minDelayRange { 6.0f, 0.1f, 35.0f, 0.1f };
constexpr SliderRange maxDelayRange { 20.0f, 0.1f, 35.0f, 0.1f };
constexpr SliderRange thresholdRange { -12.0f, -70.0f, 0.0f, 0.1f };
constexpr SliderRange speedRange { 12.5f, 1.0f, 500.0f, 0.1f };
constexpr SliderRange holdRange { 0.45f, 0.001f, 5.0f, 0.001f };
constexpr SliderRange lowCutoffRange { 50.0f, 50.0f, 500.0f, 0.1f };
constexpr SliderRange lowGainRange { -6.0f, -12.0f, 0.0f, 0.1f };
constexpr SliderRange highCutoffRange { 7000.0f, 2000.0f, 12000.0f, 0.1f };
constexpr SliderRange highGainRange { -6.0f, -12.0f, 0.0f, 0.1f };

constexpr float kneeWidthDb = 3.0f;
// The gate's dB figure is floored here, so a signal far below threshold gets a gain of 10^-6
// rather than 0.
constexpr float gateFloorDb = -120.0f;
// Detector times below this give pole 0, and the envelope then follows the window maximum
// unsmoothed.
constexpr float shortestSpeedSeconds = 1.1920929e-7f;
constexpr float smallestLevel = 1.1754944e-38f;
constexpr float lineNormalisation = 0.35355338f;   // 1 / sqrt 8: makes the Hadamard matrix orthogonal
constexpr float preDelayCrossfadePerSecond = 2.0f; // a pre-delay move takes 0.5 s
constexpr float lineCrossfadePerSecond = 100.0f;   // a line length move takes 10 ms

// Above any window the card can ask for; keeps writtenSinceClear from wrapping.
constexpr uint32_t writtenSaturation = 1u << 30;


float morph (float on, float off, float gate) { return on * gate + off * (1.0f - gate); }

// In place: z <- H z with H(k, j) = (-1)^popcount(k & j), the Sylvester-ordered Hadamard matrix.
void hadamard (std::array<float, canyonDSP::lineCount>& z) noexcept
{
    // Three passes for eight values (half = 1, 2, 4), each turning pairs a, b that stand half
    // apart into a + b, a - b; the size must be a power of two.
    for (size_t half = 1; half < z.size(); half *= 2)
        for (size_t block = 0; block < z.size(); block += 2 * half)
            for (size_t i = block; i < block + half; ++i)
            {
                const float a = z[i], b = z[i + half];
                z[i] = a + b;
                z[i + half] = a - b;
            }
}

void addSlider (UI* ui, const char* order, const char* label, float* zone, SliderRange range, const char* scale = nullptr)
{
    engine::addKnob (ui, label, zone, order, range.init, range.min, range.max, range.step, scale);
}

void openBox (UI* ui, const char* order, const char* label)
{
    ui->declare (nullptr, order, "");
    ui->openHorizontalBox (label);
}
} // namespace

//==============================================================================
float HoldWindowMaximum::process (float value, uint32_t writeCounter, uint32_t window) noexcept
{
    // Stage k at a counter holds the maximum of the 2^k values written up to it, built from two
    // adjacent halves of stage k - 1; every counter must pass through here in turn so that the
    // earlier stages are filled.
    at (0, writeCounter) = value;

    for (int k = 1; k <= stageCount; ++k)
        at (k, writeCounter) = std::max (at (k - 1, writeCounter), at (k - 1, writeCounter - (1u << (k - 1))));

    window &= windowMask;
    float result = emptyWindow;

    // Each set bit k of the window adds stage k, shifted back past the samples that the lower bits
    // cover. Example: window 5 takes stage 0 at the counter and stage 2 one counter back, the five
    // newest values; window 0 gives emptyWindow.
    for (int k = 0; k <= stageCount; ++k)
        if ((window >> k) & 1u)
        {
            const uint32_t newerSamples = window & ((1u << k) - 1u);
            result = std::max (result, at (k, writeCounter - newerSamples));
        }

    return result;
}

//==============================================================================
float canyonGateGain (float levelDb, float thresholdDb, float strength)
{
    const float halfKnee = 0.5f * kneeWidthDb;
    const float over = levelDb - thresholdDb;
    float knee = 0.0f;

    // Below the knee the dB figure is the distance itself; inside it a quadratic joins that to 0;
    // above it, 0. With strength 100: at the threshold, -0.375 × 100 = -37.5 dB, a gain of about
    // 0.013; 1.5 dB or more over it, a gain of 1.
    if (over <= -halfKnee)
        knee = over;
    else if (over <= halfKnee)
        knee = -(over - halfKnee) * (over - halfKnee) / (2.0f * kneeWidthDb);

    // With strength 0 the dB figure is 0 whatever the sign, so the gain is exactly 1.
    const float signFactor = strength > 0.0f ? 0.05f : -0.05f;
    const float gainDb = std::max (knee * std::abs (strength), gateFloorDb);
    return std::pow (10.0f, gainDb * signFactor);
}

float canyonDetectorPole (float speedSeconds, float fs)
{
    // Negative times would make the pole exceed 1; they are treated like times too short to smooth.
    if (! (speedSeconds >= shortestSpeedSeconds))
        return 0.0f;

    // A NaN time fails the test above too. Example: 12.5 ms at 48 kHz gives exp(-1/600), about
    // 0.99833.
    return std::exp (-1.0f / (fs * speedSeconds));
}

//==============================================================================
void canyonDSP::buildUserInterface (UI* ui)
{
    ui->openVerticalBox ("Canyon");
    ui->declare (&bypass, "0", "");
    ui->addCheckButton ("Bypass", &bypass);

    openBox (ui, "1", "0x00");
    openBox (ui, "0", "Main");
    addSlider (ui, "0", "PreDelay", &preDelayMs, preDelayRange);
    addSlider (ui, "1", "DecayOn", &decayOn, decayOnRange, "exp");
    addSlider (ui, "2", "DecayOff", &decayOff, decayOffRange, "exp");
    addSlider (ui, "3", "OutputLevel", &outputLevelDb, outputLevelRange);
    addSlider (ui, "4", "Mix", &mixPercent, mixRange);
    ui->closeBox();
    openBox (ui, "1", "Advanced");
    addSlider (ui, "0", "Min Delay", &minDelayMetres, minDelayRange);
    addSlider (ui, "1", "Max Delay", &maxDelayMetres, maxDelayRange);
    ui->closeBox();
    ui->closeBox();

    openBox (ui, "2", "GateParams");
    ui->declare (&toggle, "0", "");
    ui->addCheckButton ("Toggle", &toggle);
    addSlider (ui, "1", "Threshold", &thresholdDb, thresholdRange);
    addSlider (ui, "2", "Speed", &speedMs, speedRange);
    addSlider (ui, "3", "Hold", &holdSeconds, holdRange);
    ui->closeBox();

    // The two sets share their labels: the bare labels reach the later one, OffParams.
    const char* setOrders[] { "3", "4" };
    const char* setNames[] { "OnParams", "OffParams" };
    BandControls* sets[] { &onParams, &offParams };

    for (int i = 0; i < 2; ++i)
    {
        openBox (ui, setOrders[i], setNames[i]);
        addSlider (ui, "0", "Low Cutoff", &sets[i]->lowCutoff, lowCutoffRange, "log");
        addSlider (ui, "1", "Low Gain", &sets[i]->lowGainDb, lowGainRange);
        addSlider (ui, "2", "High Cutoff", &sets[i]->highCutoff, highCutoffRange, "log");
        addSlider (ui, "3", "High Gain", &sets[i]->highGainDb, highGainRange);
        ui->closeBox();
    }

    ui->closeBox();
}

void canyonDSP::metadata (Meta* m)
{
    m->declare ("name", "Canyon");
    m->declare ("description", "gated reverb: pre-delay, eight-line feedback delay network, gate morphing two loop settings");
}

void canyonDSP::instanceConstants (int rate)
{
    // sampleRate keeps the rate as given, while every per-rate constant comes from fs, clamped to
    // 1..192000. At 48 kHz the smoothing pole is about 0.99908, and a line crossfade takes 480
    // samples.
    sampleRate = rate;
    fs = engine::clampedRate (rate);
    smoothingPole = engine::smootherPole (fs);
    preDelayStep = preDelayCrossfadePerSecond / fs;
    lineStep = lineCrossfadePerSecond / fs;
    bypassStep = engine::switchRampStep (fs);
    outputLowPassCoeffs.set (fs);
    loopBands.fill (-1.0f);   // the loop coefficients depend on the rate: recompute them
}

void canyonDSP::instanceResetUserInterface()
{
    bypass = 0.0f;
    preDelayMs = preDelayRange.init;
    decayOn = decayOnRange.init;
    decayOff = decayOffRange.init;
    outputLevelDb = outputLevelRange.init;
    mixPercent = mixRange.init;
    minDelayMetres = minDelayRange.init;
    maxDelayMetres = maxDelayRange.init;
    toggle = 0.0f;
    thresholdDb = thresholdRange.init;
    speedMs = speedRange.init;
    holdSeconds = holdRange.init;

    for (auto* set : { &onParams, &offParams })
        *set = { lowCutoffRange.init, lowGainRange.init, highCutoffRange.init, highGainRange.init };
}

void canyonDSP::instanceClear()
{
    // Only what was written since the last clear can be non-zero. The hold window's stages
    // (2^22 values) are not touched: its window never reaches back past a clear (see compute).
    preDelayRing.clearRecent (writeCounter, writtenSinceClear);
    for (auto& line : lines)
        line.clearRecent (writeCounter, writtenSinceClear);

    preDelayRead.clear();
    for (auto& read : lineReads)
        read.clear();
    for (auto& filter : loopFilters)
        filter.clear();
    for (auto& filter : outputLowPass)
        filter.clear();

    for (auto* s : { &thresholdSmoother, &speedSmoother, &preDelaySmoother, &decayOnSmoother, &decayOffSmoother,
                     &mixSmoother, &wetLevelSmoother })
        s->clear();
    for (auto* set : { &onSmoothers, &offSmoothers })
        for (auto* s : { &set->lowCutoff, &set->lowGainDb, &set->highCutoff, &set->highGainDb })
            s->clear();

    lineOutputs.fill (0.0f);
    bypassRamp = 0.0f;
    envelope = 0.0f;
    gateGain = 1.0f;
    // The counter is reset only after clearRecent has used it with the old count to find the
    // entries. A count of 0 also makes the next compute start the bypass ramp and wet level at
    // their targets.
    writeCounter = 0;
    writtenSinceClear = 0;
}

void canyonDSP::compute (int count, float** inputs, float** outputs)
{
    const float bypassTarget = bypass >= 0.5f ? 1.0f : 0.0f;
    const float wetLevelTarget = engine::decibelsToGain (outputLevelDb);

    // After a clear the bypass ramp and the wet level start where their controls stand: only a
    // change while running glides.
    if (writtenSinceClear == 0)
    {
        bypassRamp = bypassTarget;
        wetLevelSmoother.value = wetLevelTarget;
    }

    // Toggle 1 gives strength 100, so a level 10 dB under the threshold yields -1000 dB before the
    // -120 dB floor; toggle 0 holds the gate at 1 and the on set in force.
    const float strength = 100.0f * toggle;
    // Example: 0.45 s at 48 kHz is a window of 21600 samples, capped at windowMask.
    const float holdSamples = std::floor (fs * holdSeconds);
    const uint32_t window = holdSamples >= 1.0f ? (uint32_t) std::min (holdSamples, (float) HoldWindowMaximum::windowMask)
                                                : 0u;
    lineTargets = engine::primePowerLineLengths (minDelayMetres, maxDelayMetres, fs);

    const float p = smoothingPole;
    const float* in0 = inputs[0];
    const float* in1 = inputs[1];
    float* out0 = outputs[0];
    float* out1 = outputs[1];

    for (int i = 0; i < count; ++i)
    {
        const float threshold = thresholdSmoother.process (thresholdDb, p);
        const float speedSeconds = speedSmoother.process (0.001f * speedMs, p);
        const float preDelaySeconds = preDelaySmoother.process (0.001f * preDelayMs, p);
        const float smoothDecayOn = decayOnSmoother.process (decayOn, p);
        const float smoothDecayOff = decayOffSmoother.process (decayOff, p);
        const float mix = mixSmoother.process (0.01f * mixPercent, p);
        const float wetLevel = wetLevelSmoother.processLanding (wetLevelTarget, p);
        bypassRamp = engine::rampTowards (bypassRamp, bypassTarget, bypassStep);
        const float r = bypassRamp;

        const float onLowCutoff = onSmoothers.lowCutoff.process (onParams.lowCutoff, p);
        const float onLowGain = onSmoothers.lowGainDb.process (onParams.lowGainDb, p);
        const float onHighCutoff = onSmoothers.highCutoff.process (onParams.highCutoff, p);
        const float onHighGain = onSmoothers.highGainDb.process (onParams.highGainDb, p);
        const float offLowCutoff = offSmoothers.lowCutoff.process (offParams.lowCutoff, p);
        const float offLowGain = offSmoothers.lowGainDb.process (offParams.lowGainDb, p);
        const float offHighCutoff = offSmoothers.highCutoff.process (offParams.highCutoff, p);
        const float offHighGain = offSmoothers.highGainDb.process (offParams.highGainDb, p);

        const float dry0 = in0[i];
        const float dry1 = in1[i];

        // Pre-delay
        preDelayRing.write (writeCounter, (1.0f - r) * engine::finiteOr (dry0, 0.0f));
        // The left input was written scaled by 1 - r, so under bypass nothing new enters while the
        // loop rings out; a non-finite sample enters as 0. At 48 kHz, 30 ms is 1440 samples.
        const float u = preDelayRead.read (preDelayRing, writeCounter, preDelaySeconds * fs, preDelayStep, preDelayTapLimit);

        // Gate detector and gain computer
        // The window covers at most what was written since the last clear, so nothing from before
        // it is read; before, the stages held silence there, and silence never raises a maximum.
        const auto reach = (uint32_t) std::min<uint64_t> (window, (uint64_t) writtenSinceClear + (uint64_t) i + 1);
        const float windowMax = holdWindow.process (std::abs (u), writeCounter, reach);
        const float q = canyonDetectorPole (speedSeconds, fs);
        envelope = std::max (HoldWindowMaximum::emptyWindow, q * envelope + (1.0f - q) * windowMax);
        const float levelDb = 20.0f * std::log10 (std::max (envelope, smallestLevel));
        const float gate = canyonGateGain (levelDb, threshold, strength);
        gateGain = gate;

        // Morph between the open-gate and closed-gate sets
        const float lowCutoff = engine::cutoffBelowNyquist (morph (onLowCutoff, offLowCutoff, gate), fs);
        const float highCutoff = engine::cutoffBelowNyquist (morph (onHighCutoff, offHighCutoff, gate), fs);
        const float decay = morph (smoothDecayOn, smoothDecayOff, gate);
        const std::array<float, 4> bands { lowCutoff, highCutoff, morph (onLowGain, offLowGain, gate), morph (onHighGain, offHighGain, gate) };

        // Once the smoothers and the gate have settled, the coefficients stay as they are.
        if (bands != loopBands)
        {
            loopBands = bands;
            loopCoeffs.set (engine::prewarp (lowCutoff, fs), engine::prewarp (highCutoff, fs),
                            engine::decibelsToGain (bands[2]), engine::decibelsToGain (bands[3]));
        }

        // Loop filters, Hadamard feedback, lines
        std::array<float, lineCount> feedback;
        // The 1/sqrt 8 scale and the Hadamard sums together mix without changing the lines' total
        // energy, so decay and the filter gains set the loop gain.
        for (size_t k = 0; k < lineCount; ++k)
            feedback[k] = loopFilters[k].process (lineOutputs[k] * decay * lineNormalisation, loopCoeffs);

        hadamard (feedback);

        for (size_t k = 0; k < lineCount; ++k)
        {
            // Every line takes the same pre-delayed input; the clamp bounds the loop when a decay
            // above 1 makes it grow.
            lines[k].write (writeCounter, std::clamp (feedback[k] + u, -lineCeiling, lineCeiling));
            // The read comes after the write at this counter, so a tap of 1 is the previous
            // sample; a change of length crossfades over 10 ms.
            lineOutputs[k] = lineReads[k].read (lines[k], writeCounter, lineTargets[k], lineStep, lineTapLimit);
        }

        // Outputs: each channel mixes its own dry input with its wet line
        const float wet0 = outputLowPass[0].process (wetLevel * lineOutputs[0], outputLowPassCoeffs);
        const float wet1 = outputLowPass[1].process (wetLevel * lineOutputs[1], outputLowPassCoeffs);

        // Example: with r = 0 and mix at 40 %, the output is 0.6 dry + 0.4 wet; with r = 1, the
        // dry input alone.
        out0[i] = r * dry0 + (1.0f - r) * (dry0 * (1.0f - mix) + wet0 * mix);
        out1[i] = r * dry1 + (1.0f - r) * (dry1 * (1.0f - mix) + wet1 * mix);

        ++writeCounter;
    }

    // A negative count adds nothing. The cap keeps the sum from wrapping, and clearRecent caps it
    // again at each ring's size.
    writtenSinceClear = (uint32_t) std::min<uint64_t> ((uint64_t) writtenSinceClear + (uint64_t) std::max (count, 0), writtenSaturation);
}
