#include "Singularity.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kPi = 3.14159265f;
constexpr double kTwoPi = 6.283185307179586;
constexpr float kRotationGainPole = 0.9999f;     // rotation gains: fixed per-sample smoothing,
constexpr float kRotationGainStep = 0.0001f;     // whatever the rate
constexpr float kSmallestAttackSeconds = 1.1920929e-7f;
// Keeps a cutoff of 0 or below from making the filter sections singular. It lies under every
// value the cutoff smoothers pass through on their way up from 0 after a clear (at least
// 0.02 Hz for the lowest declared cutoff, 100 Hz, at 192 kHz).
constexpr float kLowestCutoffHz = 0.01f;

static_assert (singularityDSP::inputRingSize > 100 * 192 + 6, "the dry tap reaches 100 ms at 192 kHz");
static_assert (singularityDSP::lineRingSize > 192000 / 2, "every Lagrange tap, clamped to half a second, is inside");
static_assert (2 * engine::kTransposerWindow + singularity::kMaxTransposerReadOffset + 1 < engine::kTransposerMaxTap,
               "the shifted MondoMod reads stay inside what the transposer read clamps allow");
static_assert ((double) engine::kTransposerMaxTap < (double) singularityDSP::lineRingSize, "transposer taps are inside their ring");
} // namespace

//==============================================================================
namespace singularity
{
float amountPole (float fs, float attackMs)
{
    const float seconds = attackMs / 1000.0f;

    if (! (std::abs (seconds) >= kSmallestAttackSeconds))
        return 0.0f;

    return std::min (1.0f, std::exp (-1.0f / (fs * seconds)));
}

float feedbackFraction (float outerPercent, float singFeedbackPercent, float innerPercent, float amount)
{
    return (outerPercent + (singFeedbackPercent - innerPercent) * amount) / 100.0f;
}

double flangerStartPhase (float stereoDegrees, float side)
{
    return 0.5 - (double) side * (double) stereoDegrees / 720.0;
}

float flangerOscillator (double phase, float stereoDegrees, float side)
{
    return std::sin ((float) (kTwoPi * phase) + side * stereoDegrees * kPi / 360.0f);
}

float rotationGain (float u)
{
    // fmod(u, 1) is u - trunc(u), exactly, wherever u has a fraction (below 2^23); the truncation
    // by conversion spares the call.
    const float fraction = std::abs (u) < 8388608.0f ? u - (float) (int) u : std::fmod (u, 1.0f);
    return std::sqrt (std::max (0.0f, 1.0f - 2.0f * std::abs (fraction - 0.5f)));
}

OscillatorPhases steppedPhases (OscillatorPhases p, double pulseIncrement, double orbitIncrement, int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        p.flangerLeft = engine::advancePhase (p.flangerLeft, pulseIncrement);
        p.flangerRight = engine::advancePhase (p.flangerRight, pulseIncrement);
        p.fm = engine::advancePhase (p.fm, orbitIncrement);
        p.am = engine::advancePhase (p.am, orbitIncrement);
        p.rotation = engine::advancePhase (p.rotation, orbitIncrement);
    }

    return p;
}

int oscillatorSpan (double pulseIncrement, double orbitIncrement)
{
    const double fastest = std::max (std::abs (pulseIncrement), std::abs (orbitIncrement));

    if (! (fastest > kSpanCycles / kMaxOscillatorSpan))
        return kMaxOscillatorSpan;

    return std::max (1, (int) std::min (kSpanCycles / fastest, (double) kMaxOscillatorSpan));
}

double transposerReadOffset (float amFactor, float onRamp, float signal)
{
    const double offset = 0.5 * (double) amFactor * (double) onRamp * (double) signal;

    if (offset != offset)
        return 0.0;

    return std::clamp (offset, -kMaxTransposerReadOffset, kMaxTransposerReadOffset);
}
} // namespace singularity

//==============================================================================
void singularityDSP::buildUserInterface (UI* ui)
{
    static const Controls initial;

    auto check = [this, ui] (const char* label, float Controls::*field, const char* order)
    {
        float* zone = &(controls.*field);
        ui->declare (zone, order, "");
        ui->addCheckButton (label, zone);
    };

    enum class Scale { linear, log };

    auto knob = [this, ui] (const char* label, float Controls::*field, const char* order, float min, float max, float step,
                            const char* unit = nullptr, Scale scale = Scale::linear)
    {
        engine::addKnob (ui, label, &(controls.*field), order, initial.*field, min, max, step,
                         scale == Scale::log ? "log" : nullptr, unit);
    };

    auto openBox = [ui] (const char* order, const char* label, bool vertical = false)
    {
        ui->declare (nullptr, order, "");
        if (vertical)
            ui->openVerticalBox (label);
        else
            ui->openHorizontalBox (label);
    };

    ui->openVerticalBox ("Singularity");
    check ("Bypass", &Controls::bypass, "0");
    check ("Wet", &Controls::wet, "0");
    ui->declare (&controls.mix, "1", "");
    ui->declare (&controls.mix, "unit", "db");
    ui->addHorizontalSlider ("Mix", &controls.mix, initial.mix, -24.0f, 0.0f, 0.1f);

    openBox ("2", "Basic");
    {
        openBox ("0", "MetaFlangeBasic", true);
        check ("MetaFlange", &Controls::metaFlange, "0");
        knob ("PulseSpeed", &Controls::pulseSpeed, "1", 0.0f, 0.1f, 0.001f);
        knob ("Depth", &Controls::depth, "2", 0.0f, 100.0f, 1.0f);
        check ("LowPass", &Controls::lowPass, "3");
        check ("HighPass", &Controls::highPass, "4");
        knob ("LowPassCutoff", &Controls::lowPassCutoff, "5", 100.0f, 20000.0f, 1.0f, nullptr, Scale::log);
        knob ("HighPassCutoff", &Controls::highPassCutoff, "6", 100.0f, 20000.0f, 1.0f, nullptr, Scale::log);
        ui->closeBox();

        openBox ("1", "MondoModBasic", true);
        check ("MondoMod", &Controls::mondoMod, "0");
        knob ("OrbitSpeed", &Controls::orbitSpeed, "2", 0.0f, 0.06f, 0.001f);
        ui->closeBox();

        openBox ("2", "MicroPitchBasic", true);
        check ("MicroPitch", &Controls::microPitch, "0");
        knob ("Detune", &Controls::detune, "1", 0.0f, 50.0f, 1.0f);
        ui->closeBox();

        openBox ("3", "Singularity", true);
        knob ("Singularity", &Controls::singularity, "0", 0.0f, 100.0f, 1.0f);
        openBox ("2", "Basic");
        openBox ("3", "Singularity", true);
        knob ("Attack", &Controls::attack, "4", 1.0f, 2000.0f, 0.01f, "ms");
        ui->closeBox();
        ui->closeBox();
        ui->closeBox();
    }
    ui->closeBox();

    openBox ("3", "0x00");
    {
        openBox ("0", "MetaFlange");
        knob ("PulseMix", &Controls::pulseMix, "10", 0.0f, 100.0f, 1.0f);
        knob ("Stereo", &Controls::stereo, "1", 0.0f, 180.0f, 1.0f);
        ui->closeBox();

        openBox ("1", "Singularity");
        knob ("FlangerFeedback", &Controls::outerFlangerFeedback, "0", -100.0f, 100.0f, 0.0f);
        knob ("SingFeedback", &Controls::singFeedback, "1", 0.0f, 100.0f, 1.0f);
        knob ("FlangeDelayS", &Controls::flangeDelayS, "2", 0.5f, 100.0f, 0.1f, "ms");
        openBox ("3", "0x00");
        openBox ("1", "Singularity");
        knob ("FlangerFeedback", &Controls::innerFlangerFeedback, "0", -100.0f, 100.0f, 0.0f);
        ui->closeBox();
        ui->closeBox();
        knob ("SingularDelayS", &Controls::singularDelayS, "3", 0.5f, 100.0f, 0.1f, "ms");
        ui->closeBox();
    }
    ui->closeBox();

    openBox ("4", "TriChorus");
    check ("Tri-Chorus", &Controls::triChorus, "0");
    knob ("DelayC", &Controls::delayC, "1", 0.5f, 100.0f, 0.1f, "ms");
    ui->closeBox();

    openBox ("5", "0x00");
    {
        openBox ("0", "MondoMod");
        knob ("MondoPhaseAM", &Controls::mondoPhaseAM, "0", -180.0f, 180.0f, 1.0f);
        knob ("MondoPhaseFM", &Controls::mondoPhaseFM, "1", -180.0f, 180.0f, 1.0f);
        knob ("FMRange", &Controls::fmRange, "2", 0.0f, 12.0f, 0.01f, "semitones");
        knob ("AMDepth", &Controls::amDepth, "3", 0.0f, 100.0f, 1.0f);
        knob ("FMDepth", &Controls::fmDepth, "4", 0.0f, 100.0f, 1.0f);
        knob ("Rotation", &Controls::rotation, "5", 0.0f, 360.0f, 1.0f);
        knob ("OrbitMix", &Controls::orbitMix, "6", 0.0f, 100.0f, 1.0f);
        ui->closeBox();

        openBox ("1", "MicroPitch");
        knob ("Haas", &Controls::haas, "1", 0.0f, 100.0f, 1.0f);
        knob ("ShiftMix", &Controls::shiftMix, "1", 0.0f, 100.0f, 1.0f);
        knob ("LDelay", &Controls::lDelay, "2", 0.5f, 100.0f, 0.1f, "ms");
        knob ("RDelay", &Controls::rDelay, "3", 0.5f, 100.0f, 0.1f, "ms");
        ui->closeBox();
    }
    ui->closeBox();

    ui->closeBox();
}

void singularityDSP::metadata (Meta* m)
{
    m->declare ("name", "Singularity");
    m->declare ("description", "layered flanger with modulation and micro-pitch detuning");
}

//==============================================================================
void singularityDSP::instanceConstants (int rate)
{
    sampleRate = rate;
    fs = engine::clampedRate (rate);
    rampStep = engine::switchRampStep (fs);
    smoothingPole = engine::smootherPole (fs);
    samplesPerMs = fs / 1000.0f;

    // Every Lagrange tap is clamped to half a second, and to its ring.
    const int halfRateTap = (int) (fs / 2.0f);
    inputMaxTap = std::min (halfRateTap, (int) inputRingSize - 1);
    lineMaxTap = std::min (halfRateTap, (int) lineRingSize - 1);
    heldBlock.valid = false;   // what it derived follows the rate
}

void singularityDSP::instanceResetUserInterface()
{
    controls = Controls {};
}

void singularityDSP::Channel::clearState (uint32_t counter, uint64_t written) noexcept
{
    input.clearRecent (counter, written);
    flanger.clearRecent (counter, written);
    mondoMod.clearRecent (counter, written);
    microPitch.clearRecent (counter, written);
    shortLoopSum = shortLoopOut = flangerOut = 0.0f;
}

// Runs on the audio thread at a transport start: only what was written since the last clear
// can be non-zero, so only that is cleared.
void singularityDSP::instanceClear()
{
    for (auto& channel : channels)
        channel.clearState (writeCounter, writtenSinceClear);

    metaFlangeFilters.clear();

    writtenSinceClear = 0;
    writeCounter = 0;
    ramps = Ramps {};

    for (auto& smoother : smoothers)
        smoother.clear();

    amount = 0.0f;
    started = false;
    phases = {};
    mondoTransposer = upTransposer = downTransposer = 0.0;
    rotationGainL = rotationGainR = 0.0f;
    heldBlock.valid = false;
}

//==============================================================================
// A stage switched fully off passes its input and is held at rest: fed silence it would only
// decay towards zero (through denormals) while its output is multiplied by 0.
engine::Lanes singularityDSP::SwitchableFilterPairs::process (engine::Lanes v, const FilterFrame& frame) noexcept
{
    engine::Lanes afterLow = v;
    const float lowOn = frame.lowPassOn;

    if (lowOn > 0.0f)
        afterLow = (1.0f - lowOn) * v + lowOn * lowPass.lowPass (lowOn * v, frame.lowPass);
    else
        lowPass.clear();

    const float highOn = frame.highPassOn;

    if (highOn > 0.0f)
        return (1.0f - highOn) * afterLow + highOn * highPass.highPass (highOn * afterLow, frame.highPass);

    highPass.clear();
    return afterLow;
}

void singularityDSP::updateFilterFrame (FilterFrame& frame) const noexcept
{
    auto warped = [this] (float cutoff)
    {
        return engine::prewarp (engine::cutoffBelowNyquist (std::max (kLowestCutoffHz, cutoff), fs), fs);
    };

    frame.lowPassOn = 1.0f - ramps.lowPassOff;
    frame.highPassOn = 1.0f - ramps.highPassOff;

    if (frame.lowPassOn > 0.0f)
        frame.lowPass.set (warped (smoothers[lowPassHz].value), engine::kButterworth2Damping);

    if (frame.highPassOn > 0.0f)
        frame.highPass.set (warped (smoothers[highPassHz].value), engine::kButterworth2Damping);
}

//==============================================================================
singularityDSP::BlockSettings singularityDSP::readControls() const noexcept
{
    const Controls& c = controls;
    BlockSettings b;
    b.controls = c;

    b.targets[lowPassHz] = c.lowPassCutoff;
    b.targets[highPassHz] = c.highPassCutoff;
    b.targets[stereoDegrees] = c.stereo;
    b.targets[pulseHz] = c.pulseSpeed;
    b.targets[orbitHz] = c.orbitSpeed;
    b.targets[depthShare] = c.depth / 100.0f;
    b.targets[pulseMixShare] = c.pulseMix / 100.0f;
    b.targets[fmDepthShare] = c.fmDepth / 100.0f;
    b.targets[amDepthShare] = c.amDepth / 100.0f;
    b.targets[orbitMixShare] = c.orbitMix / 100.0f;
    b.targets[shiftMixShare] = c.shiftMix / 100.0f;
    b.targets[haasShare] = c.haas / 100.0f;
    b.targets[leftDelaySeconds] = c.lDelay / 1000.0f;
    b.targets[rightDelaySeconds] = c.rDelay / 1000.0f;
    b.targets[detuneSemitones] = c.detune / 100.0f;
    b.targets[outputGain] = engine::decibelsToGain (c.mix);

    b.amountTarget = c.singularity / 100.0f;
    b.amountSmoothing = singularity::amountPole (fs, c.attack);
    b.fmScale = c.fmRange / 24.0f;
    b.rotationScale = c.rotation / 360.0f;
    b.fmOffset = c.mondoPhaseFM * kPi / 180.0f;
    b.amOffset = c.mondoPhaseAM * kPi / 180.0f;
    b.dry = 1.0f - c.wet;
    b.triChorusScale = std::exp2 (-c.triChorus);
    b.dryTap.set (c.delayC * samplesPerMs, inputMaxTap);
    return b;
}

void singularityDSP::advanceRampsAndSmoothers (const BlockSettings& b) noexcept
{
    const Controls& c = b.controls;
    ramps.bypass = engine::rampTowards (ramps.bypass, c.bypass, rampStep);
    ramps.metaFlangeOff = engine::rampTowards (ramps.metaFlangeOff, 1.0f - c.metaFlange, rampStep);
    ramps.lowPassOff = engine::rampTowards (ramps.lowPassOff, 1.0f - c.lowPass, rampStep);
    ramps.highPassOff = engine::rampTowards (ramps.highPassOff, 1.0f - c.highPass, rampStep);
    ramps.mondoModOff = engine::rampTowards (ramps.mondoModOff, 1.0f - c.mondoMod, rampStep);
    ramps.microPitchOff = engine::rampTowards (ramps.microPitchOff, 1.0f - c.microPitch, rampStep);

    // The dry add starts where WET ONLY stands: after a clear the dry signal is there at once.
    ramps.dry = started ? engine::rampTowards (ramps.dry, b.dry, rampStep) : b.dry;

    for (size_t s = 0; s < smoothers.size(); ++s)
        smoothers[s].process (b.targets[s], smoothingPole);
}

// The amount glides with the Attack time, under a pole that may lie far closer to 1 than the
// controls' own: it lands on its target as they do.
float singularityDSP::nextAmount (const BlockSettings& b) const noexcept
{
    return engine::landingStep (amount, b.amountTarget, b.amountSmoothing);
}

bool singularityDSP::rampsAndSmoothersHold (const BlockSettings& b) const noexcept
{
    const Controls& c = b.controls;
    bool hold = started
             && engine::rampHolds (ramps.bypass, c.bypass, rampStep)
             && engine::rampHolds (ramps.metaFlangeOff, 1.0f - c.metaFlange, rampStep)
             && engine::rampHolds (ramps.lowPassOff, 1.0f - c.lowPass, rampStep)
             && engine::rampHolds (ramps.highPassOff, 1.0f - c.highPass, rampStep)
             && engine::rampHolds (ramps.mondoModOff, 1.0f - c.mondoMod, rampStep)
             && engine::rampHolds (ramps.microPitchOff, 1.0f - c.microPitch, rampStep)
             && engine::rampHolds (ramps.dry, b.dry, rampStep)
             && amount == b.amountTarget;

    for (size_t s = 0; s < smoothers.size() && hold; ++s)
        hold = smoothers[s].holds (b.targets[s]);

    return hold;
}

singularityDSP::Derived singularityDSP::derive() const noexcept
{
    Derived d;
    updateFilterFrame (d.filters);

    const float haasScale = fs * smoothed (haasShare);
    d.haasLeft.set (smoothed (leftDelaySeconds) * haasScale, lineMaxTap);
    d.haasRight.set (smoothed (rightDelaySeconds) * haasScale, lineMaxTap);

    const float detune = smoothed (detuneSemitones);
    d.upRatio = (double) std::exp2 (detune / 12.0f);
    d.downRatio = (double) std::exp2 (-detune / 12.0f);
    return d;
}

singularityDSP::Stereo singularityDSP::metaFlangeInput (Stereo input) noexcept
{
    const float notBypassed = 1.0f - ramps.bypass;
    const float sectionOn = 1.0f - ramps.metaFlangeOff;
    const Stereo x { input.left * notBypassed * sectionOn, input.right * notBypassed * sectionOn };
    channels[0].input.write (writeCounter, x.left);
    channels[1].input.write (writeCounter, x.right);
    return x;
}

singularityDSP::Stereo singularityDSP::metaFlangeSection (Stereo input, Stereo sectionInput, Stereo dryTaps, const BlockSettings& b,
                                                          const Derived& derived, const OscillatorFrame& oscillators) noexcept
{
    const Controls& c = b.controls;

    // At each oscillator trough the delay passes through 0, whatever the depth and amount.
    const float delayBase = (amount * c.singularDelayS + c.flangeDelayS) * smoothed (depthShare) * samplesPerMs;
    const float delayL = delayBase * (1.0f + oscillators.flangerLeft);
    const float delayR = delayBase * (1.0f + oscillators.flangerRight);

    const float sectionOn = 1.0f - ramps.metaFlangeOff;
    const float notBypassed = 1.0f - ramps.bypass;
    const float feedback = singularity::feedbackFraction (c.outerFlangerFeedback, c.singFeedback, c.innerFlangerFeedback, amount);
    const float pulseMix = smoothed (pulseMixShare);
    const std::array<float, 2> inputs { input.left, input.right };

    // Per channel: the input ring for the dry tap, the two-sample short feedback loop, and the
    // swept flanger. Z[n] = x + fb Y[n-1], Y[n] = LPHP(Z[n-1]); F[n] = LPHP(flanger read).
    using Pairs = SwitchableFilterPairs;
    const std::array<float, 2> x { sectionInput.left, sectionInput.right };

    for (size_t side = 0; side < 2; ++side)
        channels[side].flanger.write (writeCounter, x[side] + feedback * channels[side].flangerOut);

    // Both flanger reads in the lanes of one vector (left, right).
    const std::array<const engine::DelayRing<lineRingSize>*, 2> flangerRings { &channels[0].flanger, &channels[1].flanger };
    engine::Lagrange5Lanes flangerReads;
    flangerReads.set (engine::Lanes { delayL, delayR, 0.0f, 0.0f }, lineMaxTap);
    const engine::Lanes flangerRead = flangerReads.read<2> (flangerRings.data(), writeCounter, lineMaxTap);

    const engine::Lanes filterInputs { channels[0].shortLoopSum, channels[1].shortLoopSum, flangerRead[0], flangerRead[1] };
    const engine::Lanes filtered = metaFlangeFilters.process (filterInputs, derived.filters);
    std::array<float, 2> out;

    for (size_t side = 0; side < 2; ++side)
    {
        auto& ch = channels[side];
        const float shortOut = filtered[Pairs::shortLoopLeft + (int) side];
        const float flanged = filtered[Pairs::flangerLeft + (int) side];
        ch.shortLoopSum = x[side] + feedback * ch.shortLoopOut;
        ch.shortLoopOut = shortOut;
        ch.flangerOut = flanged;

        const float dryTap = side == 0 ? dryTaps.left : dryTaps.right;
        const float mixed = (1.0f - pulseMix) * dryTap + pulseMix * b.triChorusScale * (c.triChorus * shortOut + flanged);
        out[side] = sectionOn * mixed + (1.0f - sectionOn) * notBypassed * inputs[side];
    }

    return { out[0], out[1] };
}

singularityDSP::Stereo singularityDSP::mondoModSection (Stereo flanged, const OscillatorFrame& oscillators) noexcept
{
    const float on = 1.0f - ramps.mondoModOff;
    auto& ringL = channels[0].mondoMod;
    auto& ringR = channels[1].mondoMod;
    ringL.write (writeCounter, on * flanged.left);
    ringR.write (writeCounter, on * flanged.right);

    mondoTransposer = engine::advanceTransposer (mondoTransposer, oscillators.fmRatio);

    // The crossfade weight comes from the transposer phase alone, not from the shifted position:
    // the crossfade exists to hide the phase's wrap, which the shift does not move; so the two
    // weights stay in 0..1 and the signal never modulates the read's gain.
    const float weight = engine::transposerWeight (mondoTransposer);
    // With no AM depth the factor is exactly 1 whatever the oscillator (sin + 1 is 0 or more):
    // the sine is then not needed.
    const float amFactor = (oscillators.am + 1.0f) * smoothed (amDepthShare) + 1.0f;
    // The shift keeps the far read (a window further back) at 0 or more and both reads far below
    // the tap limit; only the near read can fall below 0, where it clamps. So the reads clamp
    // only there, and give what transposerRead gives.
    auto shiftedRead = [&] (const auto& ring, float signal)
    {
        const double position = mondoTransposer + singularity::transposerReadOffset (amFactor, on, signal);
        const double near = position >= 0.0 ? position : 0.0;
        return weight * ring.readLinearWithin (writeCounter, near)
             + (1.0f - weight) * ring.readLinearWithin (writeCounter, position + engine::kTransposerWindow);
    };
    const float shiftedSum = shiftedRead (ringL, flanged.left) + shiftedRead (ringR, flanged.right);

    rotationGainL = kRotationGainPole * rotationGainL + kRotationGainStep * oscillators.rotationLeft;
    rotationGainR = kRotationGainPole * rotationGainR + kRotationGainStep * oscillators.rotationRight;

    const float orbitMix = smoothed (orbitMixShare);
    auto mix = [&] (float own, float rotationGain)
    {
        return on * ((1.0f - orbitMix) * on * own + orbitMix * rotationGain * shiftedSum) + (1.0f - on) * own;
    };

    return { mix (flanged.left, rotationGainL), mix (flanged.right, rotationGainR) };
}

void singularityDSP::microPitchInput (Stereo modulated) noexcept
{
    const float on = 1.0f - ramps.microPitchOff;
    channels[0].microPitch.write (writeCounter, on * modulated.left);
    channels[1].microPitch.write (writeCounter, on * modulated.right);
}

singularityDSP::Stereo singularityDSP::microPitchSection (Stereo modulated, Stereo haas, const Derived& derived) noexcept
{
    const float on = 1.0f - ramps.microPitchOff;
    const float shiftMix = smoothed (shiftMixShare);
    auto& ringR = channels[1].microPitch;

    // Left: two Haas delays.
    const float haasL = (1.0f - shiftMix) * haas.left + shiftMix * haas.right;

    // Right: transposed up and down by the detune. A share of 0 (where the card leaves
    // ShiftMix) or 1 takes nothing from one of them, so that read is skipped; both phases
    // still advance.
    upTransposer = engine::advanceTransposer (upTransposer, derived.upRatio);
    downTransposer = engine::advanceTransposer (downTransposer, derived.downRatio);
    const float up = shiftMix != 1.0f ? engine::transposerReadAtPhase (ringR, writeCounter, upTransposer, engine::transposerWeight (upTransposer))
                                      : 0.0f;
    const float down = shiftMix != 0.0f ? engine::transposerReadAtPhase (ringR, writeCounter, downTransposer, engine::transposerWeight (downTransposer))
                                        : 0.0f;
    const float detunedR = (1.0f - shiftMix) * up + shiftMix * down;

    return { on * haasL + (1.0f - on) * modulated.left, on * detunedR + (1.0f - on) * modulated.right };
}

void singularityDSP::advancePhases (const BlockSettings& b) noexcept
{
    if (started)
    {
        phases = singularity::steppedPhases (phases, (double) smoothed (pulseHz) / (double) fs,
                                             (double) smoothed (orbitHz) / (double) fs, 1);
        return;
    }

    const float stereo = smoothed (stereoDegrees);
    phases.flangerLeft = singularity::flangerStartPhase (stereo, -1.0f);
    phases.flangerRight = singularity::flangerStartPhase (stereo, 1.0f);
    phases.fm = 0.5 + (double) b.controls.mondoPhaseFM / 360.0;
    phases.am = 0.5 + (double) b.controls.mondoPhaseAM / 360.0;
    phases.rotation = 0.0;
}

singularityDSP::OscillatorFrame singularityDSP::oscillatorsAt (const singularity::OscillatorPhases& p, const BlockSettings& b) const noexcept
{
    OscillatorFrame o;
    const float stereo = smoothed (stereoDegrees);
    o.flangerLeft = singularity::flangerOscillator (p.flangerLeft, stereo, -1.0f);
    o.flangerRight = singularity::flangerOscillator (p.flangerRight, stereo, 1.0f);

    const float fm = std::sin ((float) (kTwoPi * p.fm) - b.fmOffset);
    o.fmRatio = (double) std::exp2 (((fm + 1.0f) * smoothed (fmDepthShare) + 1.0f) * b.fmScale);

    // With no AM depth the factor is exactly 1 whatever the oscillator (sin + 1 is 0 or more):
    // the sine is then not needed.
    o.am = smoothed (amDepthShare) != 0.0f ? std::sin ((float) (kTwoPi * p.am) - b.amOffset) : 0.0f;

    const float angle = (1.0f - std::sin ((float) (kTwoPi * p.rotation))) * b.rotationScale;
    o.rotationLeft = singularity::rotationGain (angle + 1.5f);
    o.rotationRight = singularity::rotationGain (angle + 1.0f);
    return o;
}

singularityDSP::OscillatorFrame singularityDSP::OscillatorSpan::at (int frame) const noexcept
{
    const float j = (float) frame;
    OscillatorFrame o;
    o.flangerLeft = first.flangerLeft + j * step.flangerLeft;
    o.flangerRight = first.flangerRight + j * step.flangerRight;
    o.am = first.am + j * step.am;
    o.rotationLeft = first.rotationLeft + j * step.rotationLeft;
    o.rotationRight = first.rotationRight + j * step.rotationRight;
    o.fmRatio = first.fmRatio + (double) frame * step.fmRatio;
    return o;
}

void singularityDSP::startOscillatorSpan (int frames, const BlockSettings& b) noexcept
{
    const double pulseIncrement = (double) smoothed (pulseHz) / (double) fs;
    const double orbitIncrement = (double) smoothed (orbitHz) / (double) fs;
    const int length = std::min (frames, singularity::oscillatorSpan (pulseIncrement, orbitIncrement));

    // The phases step as they would frame by frame, but only where a value is needed: the
    // span's first frame, its last (kept for the next span) and the frame after it.
    const auto now = singularity::steppedPhases (phases, pulseIncrement, orbitIncrement, 1);
    phases = singularity::steppedPhases (now, pulseIncrement, orbitIncrement, length - 1);
    // Within a block the rates hold, so the previous span's frame after its end is this one's first.
    const OscillatorFrame first = span.hasNext ? span.next : oscillatorsAt (now, b);
    const OscillatorFrame last = oscillatorsAt (singularity::steppedPhases (phases, pulseIncrement, orbitIncrement, 1), b);
    const float n = (float) length;

    span.first = first;
    span.step.flangerLeft = (last.flangerLeft - first.flangerLeft) / n;
    span.step.flangerRight = (last.flangerRight - first.flangerRight) / n;
    span.step.am = (last.am - first.am) / n;
    span.step.rotationLeft = (last.rotationLeft - first.rotationLeft) / n;
    span.step.rotationRight = (last.rotationRight - first.rotationRight) / n;
    span.step.fmRatio = (last.fmRatio - first.fmRatio) / (double) length;
    span.next = last;
    span.hasNext = true;
    span.length = length;
    span.position = 0;
}

template <bool ControlsHold>
void singularityDSP::computeFrames (int count, float** inputs, float** outputs, const BlockSettings& block,
                                    [[maybe_unused]] const Derived& holding) noexcept
{
    span = {};   // every block starts a span of its own

    // While the controls hold, each section runs over a chunk of frames before the next one
    // does: the MetaFlange's recursions then wait in a loop of their own instead of in line with
    // the feed-forward MondoMod and MicroPitch work. The sections keep their own state and read
    // their rings at the frame's write counter, so the order gives the same bits.
    if constexpr (ControlsHold)
    {
        // A copy that the ring writes cannot alias, so that it stays at hand.
        const Derived held = holding;
        constexpr int chunkFrames = 128;
        std::array<OscillatorFrame, chunkFrames> oscillators;
        std::array<Stereo, chunkFrames> sectionInput, stage;
        std::array<float, chunkFrames> readLeft, readRight;
        const float gain = smoothed (outputGain);
        const float notBypassed = 1.0f - ramps.bypass;

        for (int start = 0; start < count; start += chunkFrames)
        {
            const int frames = std::min (chunkFrames, count - start);
            const uint32_t chunkCounter = writeCounter;

            // The oscillators are exact at the ends of spans and linear between.
            for (size_t j = 0; j < (size_t) frames; ++j)
            {
                if (span.position == span.length)
                    startOscillatorSpan (count - start - (int) j, block);
                oscillators[j] = span.at (span.position++);
            }

            // The dry taps and the Haas reads have delays that hold: once a chunk's samples are
            // in their rings, each is read for the whole chunk at once (readFrames).
            for (size_t j = 0; j < (size_t) frames; ++j, ++writeCounter)
                sectionInput[j] = metaFlangeInput ({ inputs[0][(size_t) start + j], inputs[1][(size_t) start + j] });

            block.dryTap.readFrames (channels[0].input, chunkCounter, frames, readLeft.data());
            block.dryTap.readFrames (channels[1].input, chunkCounter, frames, readRight.data());

            writeCounter = chunkCounter;
            for (size_t j = 0; j < (size_t) frames; ++j, ++writeCounter)
                stage[j] = metaFlangeSection ({ inputs[0][(size_t) start + j], inputs[1][(size_t) start + j] }, sectionInput[j],
                                              { readLeft[j], readRight[j] }, block, held, oscillators[j]);

            writeCounter = chunkCounter;
            for (size_t j = 0; j < (size_t) frames; ++j, ++writeCounter)
                stage[j] = mondoModSection (stage[j], oscillators[j]);

            writeCounter = chunkCounter;
            for (size_t j = 0; j < (size_t) frames; ++j, ++writeCounter)
                microPitchInput (stage[j]);

            held.haasLeft.readFrames (channels[0].microPitch, chunkCounter, frames, readLeft.data());
            held.haasRight.readFrames (channels[0].microPitch, chunkCounter, frames, readRight.data());

            writeCounter = chunkCounter;
            for (size_t j = 0; j < (size_t) frames; ++j, ++writeCounter)
                stage[j] = microPitchSection (stage[j], { readLeft[j], readRight[j] }, held);

            // Each output follows its own frame's inputs, which an in-place buffer still holds.
            for (size_t j = 0; j < (size_t) frames; ++j)
            {
                const size_t i = (size_t) start + j;
                const Stereo input { inputs[0][i], inputs[1][i] };
                outputs[0][i] = gain * (ramps.bypass * input.left + notBypassed * stage[j].left) + ramps.dry * input.left;
                outputs[1][i] = gain * (ramps.bypass * input.right + notBypassed * stage[j].right) + ramps.dry * input.right;
            }
        }

        return;
    }

    for (int i = 0; i < count; ++i)
    {
        // Both inputs are read before an output is written: the buffers may be shared.
        const Stereo input { inputs[0][i], inputs[1][i] };

        // While the controls move, everything follows them frame by frame, the oscillators exact.
        advanceRampsAndSmoothers (block);
        amount = nextAmount (block);
        const Derived derived = derive();
        advancePhases (block);
        const OscillatorFrame oscillators = oscillatorsAt (phases, block);

        const Stereo sectionInput = metaFlangeInput (input);
        const Stereo dryTaps { block.dryTap.read (channels[0].input, writeCounter), block.dryTap.read (channels[1].input, writeCounter) };
        const Stereo flanged = metaFlangeSection (input, sectionInput, dryTaps, block, derived, oscillators);
        const Stereo modulated = mondoModSection (flanged, oscillators);
        microPitchInput (modulated);
        const Stereo haas { derived.haasLeft.read (channels[0].microPitch, writeCounter),
                            derived.haasRight.read (channels[0].microPitch, writeCounter) };
        const Stereo stage = microPitchSection (modulated, haas, derived);

        const float gain = smoothed (outputGain);
        const float notBypassed = 1.0f - ramps.bypass;
        outputs[0][i] = gain * (ramps.bypass * input.left + notBypassed * stage.left) + ramps.dry * input.left;
        outputs[1][i] = gain * (ramps.bypass * input.right + notBypassed * stage.right) + ramps.dry * input.right;

        started = true;
        ++writeCounter;
    }
}

void singularityDSP::compute (int count, float** inputs, float** outputs)
{
    if (count <= 0)
        return;

    // A block with the controls of the last block, which held, holds too: the ramps, the amount
    // and the smoothers step deterministically. It takes what that block read and derived.
    if (heldBlock.valid && std::memcmp (&controls, &heldBlock.controls, sizeof (controls)) == 0)
    {
        computeFrames<true> (count, inputs, outputs, heldBlock.settings, heldBlock.derived);
    }
    else
    {
        const BlockSettings block = readControls();

        if (rampsAndSmoothersHold (block))
        {
            heldBlock.controls = controls;
            heldBlock.settings = block;
            heldBlock.derived = derive();
            heldBlock.valid = true;
            computeFrames<true> (count, inputs, outputs, heldBlock.settings, heldBlock.derived);
        }
        else
        {
            heldBlock.valid = false;
            computeFrames<false> (count, inputs, outputs, block, heldBlock.derived);
        }
    }

    writtenSinceClear = std::min<uint64_t> (writtenSinceClear + (uint64_t) count, lineRingSize);
}
