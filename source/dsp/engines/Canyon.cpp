/*
 * Implements the Canyon gated reverb's controls, its rate-dependent constants, its resets and the
 * per-block setup ahead of the frame kernels. instanceResetUserInterface gives the fields bound in
 * buildUserInterface their declared initial values, and instanceConstants derives per-sample steps
 * and coefficients from the clamped rate and invalidates the cached loop bands and detector pole.
 * compute folds targets and rest decisions into a BlockSettings, hands the block to the AVX2 or
 * SSE2 frame kernel, then advances writtenSinceClear. instanceClear uses that count to zero only
 * the ring samples written since the last clear, and two free helpers compute the gate's soft-knee
 * gain and the detector's one-pole coefficient.
 */
#include "CanyonFrames.h"
#include "source/dsp/kernels/VectorUnit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Control declarations: initial value, minimum, maximum, step.
struct SliderRange
{
    float init, min, max, step;
};

// instanceResetUserInterface reads these same init values, so a reset always lands on the declared
// initial value.
constexpr SliderRange preDelayRange { 30.0f, 0.0f, 500.0f, 0.1f };
// Both decay ranges end slightly above 1, so the loop can grow; lineCeiling in Canyon.h bounds it.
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
constexpr float gateFloorDb = -120.0f;
// canyonDetectorPole returns 0, meaning no smoothing, for any speed below this.
constexpr float shortestSpeedSeconds = 1.1920929e-7f;
constexpr float preDelayCrossfadePerSecond = 2.0f; // a pre-delay move takes 0.5 s
// instanceConstants divides both rates by fs: at 48 kHz the pre-delay step is 2/48000, so a full
// crossfade takes 24000 samples.
constexpr float lineCrossfadePerSecond = 100.0f;   // a line length move takes 10 ms

// Above every ring's size; keeps writtenSinceClear from wrapping.
constexpr uint32_t writtenSaturation = 1u << 30;


// Callers pass "exp" or "log" as scale for some controls and leave it null for the rest.
void addSlider (UI* ui, const char* order, const char* label, float* zone, SliderRange range, const char* scale = nullptr)
{
    engine::addKnob (ui, label, zone, order, range.init, range.min, range.max, range.step, scale);
}

void openBox (UI* ui, const char* order, const char* label)
{
    // The order is declared with a null zone just before the box opens, the convention by which it
    // attaches to the group that follows.
    ui->declare (nullptr, order, "");
    ui->openHorizontalBox (label);
}
} // namespace

//==============================================================================
float canyonGateGain (float levelDb, float thresholdDb, float strength)
{
    const float halfKnee = 0.5f * kneeWidthDb;
    const float over = levelDb - thresholdDb;
    float knee = 0.0f;

    // The pieces meet: at over = -1.5 both give -1.5 dB, and at +1.5 the quadratic reaches 0. With
    // Threshold -12 and a level of -12, knee = -(0 - 1.5)^2 / 6 = -0.375 dB.
    if (over <= -halfKnee)
        knee = over;
    else if (over <= halfKnee)
        knee = -(over - halfKnee) * (over - halfKnee) / (2.0f * kneeWidthDb);

    // A negative strength flips the exponent, so the same attenuation becomes its reciprocal.
    const float signFactor = strength > 0.0f ? 0.05f : -0.05f;
    // The floor applies to the magnitude before the sign: with strength 100 a knee of -1.2 dB
    // already hits -120 dB, a gain of 1e-6; the -0.375 dB example gives -37.5 dB, about 0.0133.
    const float gainDb = std::max (knee * std::abs (strength), gateFloorDb);
    return std::pow (10.0f, gainDb * signFactor);
}

float canyonDetectorPole (float speedSeconds, float fs)
{
    // Negative times would make the pole exceed 1; they are treated like times too short to smooth.
    if (! (speedSeconds >= shortestSpeedSeconds))
        return 0.0f;

    // For 12.5 ms at 48 kHz, fs * speed = 600 and the pole is exp(-1/600), about 0.99833. The
    // negated >= above also sends NaN to 0.
    return std::exp (-1.0f / (fs * speedSeconds));
}

//==============================================================================
void canyonDSP::buildUserInterface (UI* ui)
{
    ui->openVerticalBox ("Canyon");
    ui->declare (&bypass, "0", "");
    ui->addCheckButton ("Bypass", &bypass);

    // This outer box nests Main and Advanced and closes after both.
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

    // Both sets get identical sliders and orders; only the box and the fields they bind differ.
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
    // sampleRate keeps the rate as given, while every coefficient here uses the clamped fs.
    sampleRate = rate;
    fs = engine::clampedRate (rate);
    smoothingPole = engine::smootherPole (fs);
    preDelayStep = preDelayCrossfadePerSecond / fs;
    lineStep = lineCrossfadePerSecond / fs;
    bypassStep = engine::switchRampStep (fs);
    outputLowPassCoeffs.set (fs);
    // -1 lies outside both cutoff ranges, so the stored bands cannot stand for any settings the
    // controls allow.
    loopBands.fill (-1.0f);   // the loop coefficients depend on the rate: recompute them
    // NaN compares unequal to every value, itself included, so the next speed never matches it.
    poleSpeed = std::numeric_limits<float>::quiet_NaN();   // so does the detector pole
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
    // Only what was written since the last clear can be non-zero.
    preDelayRing.clearRecent (writeCounter, writtenSinceClear);
    for (auto& line : lines)
        line.clearRecent (writeCounter, writtenSinceClear);

    preDelayRead.clear();
    for (auto& read : lineReads)
        read.clear();
    outputLowPass.clear();
    holdWindow.clear();

    for (auto* s : { &thresholdSmoother, &speedSmoother, &preDelaySmoother, &decayOnSmoother, &decayOffSmoother,
                     &mixSmoother, &wetLevelSmoother })
        s->clear();
    for (auto* set : { &onSmoothers, &offSmoothers })
        for (auto* s : { &set->lowCutoff, &set->lowGainDb, &set->highCutoff, &set->highGainDb })
            s->clear();

    // Value-initialises the loop filters' states and the last line outputs together.
    loopVectors = {};
    bypassRamp = 0.0f;
    envelope = 0.0f;
    gateGain = 1.0f;
    gateEnvelope = std::numeric_limits<float>::quiet_NaN();   // the gain above is not computed from anything
    // Reset only after the clearRecent calls above have used the old counter and count.
    writeCounter = 0;
    writtenSinceClear = 0;
}

void canyonDSP::compute (int count, float** inputs, float** outputs)
{
    // A check button below 0.5 plays, at or above it bypasses.
    const float bypassTarget = bypass >= 0.5f ? 1.0f : 0.0f;
    // decibelsToGain runs only when OutputLevel changes: -15 dB gives about 0.178.
    const float wetLevelTarget = wetLevelGain.get ({ outputLevelDb }, [this] { return engine::decibelsToGain (outputLevelDb); });

    // After a clear the bypass ramp and the wet level start where their controls stand: only a
    // change while running glides.
    if (writtenSinceClear == 0)
    {
        bypassRamp = bypassTarget;
        wetLevelSmoother.value = wetLevelTarget;
    }

    BlockSettings b;
    b.bypassTarget = bypassTarget;
    b.wetLevelTarget = wetLevelTarget;
    // Toggle 0 gives strength 0, for which canyonGateGain returns 1 and the gate stays open.
    b.strength = 100.0f * toggle;
    // 0.45 s at 48 kHz is 21600 samples. Under one sample, or NaN, gives window 0, for which the
    // hold window returns its empty-window value; the clamp at windowMask (2097151) stays above 5
    // s at 192 kHz (960000).
    const float holdSamples = std::floor (fs * holdSeconds);
    b.window = holdSamples >= 1.0f ? (uint32_t) std::min (holdSamples, (float) HoldWindowMaximum::windowMask) : 0u;
    // Recomputed only when Min Delay, Max Delay or the rate change.
    lineTargets = lineLengths.get ({ minDelayMetres, maxDelayMetres, fs },
                                   [this] { return engine::primePowerLineLengths (minDelayMetres, maxDelayMetres, fs); });

    // True only when the bypass ramp and every smoother already sit on their targets; any gliding
    // control makes the whole block count as moving.
    b.controlsHold = engine::rampHolds (bypassRamp, bypassTarget, bypassStep)
        && thresholdSmoother.holds (thresholdDb) && speedSmoother.holds (0.001f * speedMs)
        && preDelaySmoother.holds (0.001f * preDelayMs) && decayOnSmoother.holds (decayOn)
        && decayOffSmoother.holds (decayOff) && mixSmoother.holds (0.01f * mixPercent)
        && wetLevelSmoother.holds (wetLevelTarget)
        && onSmoothers.lowCutoff.holds (onParams.lowCutoff) && onSmoothers.lowGainDb.holds (onParams.lowGainDb)
        && onSmoothers.highCutoff.holds (onParams.highCutoff) && onSmoothers.highGainDb.holds (onParams.highGainDb)
        && offSmoothers.lowCutoff.holds (offParams.lowCutoff) && offSmoothers.lowGainDb.holds (offParams.lowGainDb)
        && offSmoothers.highCutoff.holds (offParams.highCutoff) && offSmoothers.highGainDb.holds (offParams.highGainDb);

    // The pre-delay's target is the smoothed PreDelay: fixed for the block while the smoothers hold.
    b.preDelayRests = b.controlsHold && preDelayRead.restsAt (preDelaySmoother.value * fs);
    b.preDelayTaps = preDelayRead.rest (preDelayTapLimit);

    // Line targets come straight from the controls, with no smoother, so whether a line rests
    // needs no controlsHold.
    for (size_t k = 0; k < lineCount; ++k)
    {
        b.lineRests[k] = lineReads[k].restsAt (lineTargets[k]);
        b.restingTaps[k] = lineReads[k].rest (lineTapLimit);
    }

    // The SSE2 path works on loopVectors directly.
    if (engine::vectorUnit() == engine::VectorUnit::avx2)
        computeFramesAvx2 (count, inputs, outputs, b);
    else
        computeFrames (count, inputs, outputs, b, loopVectors);

    // The sum is widened to 64 bits so it cannot wrap before saturating; a negative count adds
    // nothing.
    writtenSinceClear = (uint32_t) std::min<uint64_t> ((uint64_t) writtenSinceClear + (uint64_t) std::max (count, 0), writtenSaturation);
}
