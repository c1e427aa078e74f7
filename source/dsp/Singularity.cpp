/*
 * Runs a layered stereo effect per frame through a fixed chain. MetaFlange comes first: a dry tap,
 * a two-sample filtered loop and a swept, filtered flanger. MondoMod follows: a transposer whose
 * ratio an FM oscillator sets and whose read point the signal itself shifts, panned by two
 * rotation gains. MicroPitch comes next, with Haas reads on the left and up and down transposers
 * on the right, then output gain, bypass and the dry input. Each section fades in and out by its
 * own ramp, controls are copied once per block and smoothed per frame, and every ring of both
 * channels shares writeCounter; instanceInit runs constants, control reset and clear in that
 * order.
 */
#include "Singularity.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPi = 3.14159265f;
constexpr double kTwoPi = 6.283185307179586;
constexpr float kRampSpeed = 100.0f;             // ramp units per second: 10 ms for a full swing
// Pole and step sum to 1, so a steady gain is reached unscaled, after a time constant of about
// 10000 frames at any rate.
constexpr float kRotationGainPole = 0.9999f;     // rotation gains: fixed per-sample smoothing,
constexpr float kRotationGainStep = 0.0001f;     // whatever the rate
// Below this attack, and for a NaN attack, amountPole returns 0 and the amount jumps straight to
// its target.
constexpr float kSmallestAttackSeconds = 1.1920929e-7f;
// Only a cutoff of 0 or below is raised to this: the smoothers start from 0 after a clear and
// pass through any positive value on their way up.
constexpr float kLowestCutoffHz = 0.01f;

// The ring sizes have to cover the longest taps at 192 kHz; a failed check stops the build before
// a read can leave its ring.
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

    // Written as a negated >= so that a NaN, which fails every comparison, also takes this branch.
    if (! (std::abs (seconds) >= kSmallestAttackSeconds))
        return 0.0f;

    // Example: 100 ms at 48 kHz gives exp(-1 / 4800), about 0.99979; the min keeps the pole at no
    // more than 1.
    return std::min (1.0f, std::exp (-1.0f / (fs * seconds)));
}

float feedbackFraction (float outerPercent, float singFeedbackPercent, float innerPercent, float amount)
{
    // Example: outer 50, SingFeedback 80, inner 20 and amount 0.5 give (50 + 30) / 100 = 0.8. At
    // amount 0 only the outer percent counts.
    return (outerPercent + (singFeedbackPercent - innerPercent) * amount) / 100.0f;
}

double flangerStartPhase (float stereoDegrees, float side)
{
    // Side -1 starts at 0.5 + d / 720 and side +1 at 0.5 - d / 720, so 90 degrees gives 0.625 and
    // 0.375. Put into flangerOscillator, the offsets cancel to sin(pi) = 0, so both oscillators
    // start at 0.
    return 0.5 - (double) side * (double) stereoDegrees / 720.0;
}

float flangerOscillator (double phase, float stereoDegrees, float side)
{
    // The side term adds half the stereo angle, in radians, with the side's sign.
    return std::sin ((float) (kTwoPi * phase) + side * stereoDegrees * kPi / 360.0f);
}

float rotationGain (float u)
{
    // For a u with fractional part f, the triangle is 1 - 2|f - 0.5|: 0 at f = 0 and 1 at f = 0.5.
    // The two calls in compute differ by 0.5 in u, so their triangles sum to 1 and their squared
    // gains sum to 1. Example: u = 1.25 gives sqrt(0.5), about 0.707.
    return std::sqrt (std::max (0.0f, 1.0f - 2.0f * std::abs (std::fmod (u, 1.0f) - 0.5f)));
}

double transposerReadOffset (float amFactor, float onRamp, float signal)
{
    // Example: amFactor 2, on-ramp 1 and signal 0.5 give 0.5; the clamp then bounds it on both
    // sides by kMaxTransposerReadOffset.
    const double offset = 0.5 * (double) amFactor * (double) onRamp * (double) signal;

    // offset != offset is true only for NaN, so a NaN signal reads with no shift instead of
    // spreading through the transposer.
    if (offset != offset)
        return 0.0;

    return std::clamp (offset, -kMaxTransposerReadOffset, kMaxTransposerReadOffset);
}
} // namespace singularity

//==============================================================================
void singularityDSP::buildUserInterface (UI* ui)
{
    // These are default Controls, the same values instanceResetUserInterface assigns, so each
    // slider's initial value matches a reset.
    const Controls initial;
    auto& c = controls;

    // Declares the zone's order and style metadata, so it has to come right before the add call
    // for that zone.
    auto knob = [ui] (float* zone, const char* order, const char* unit = nullptr, bool logScale = false)
    {
        ui->declare (zone, order, "");
        if (logScale)
            ui->declare (zone, "scale", "log");
        ui->declare (zone, "style", "knob");
        if (unit != nullptr)
            ui->declare (zone, "unit", unit);
    };

    // Opens a box that the caller must close with closeBox.
    auto box = [ui] (const char* order, const char* label)
    {
        ui->declare (nullptr, order, "");
        ui->openHorizontalBox (label);
    };

    ui->openVerticalBox ("Singularity");
    ui->declare (&c.bypass, "0", "");
    ui->addCheckButton ("Bypass", &c.bypass);
    ui->declare (&c.wet, "0", "");
    ui->addCheckButton ("Wet", &c.wet);
    ui->declare (&c.mix, "1", "");
    ui->declare (&c.mix, "unit", "db");
    ui->addHorizontalSlider ("Mix", &c.mix, initial.mix, -24.0f, 0.0f, 0.1f);

    box ("2", "Basic");
    {
        ui->declare (nullptr, "0", "");
        ui->openVerticalBox ("MetaFlangeBasic");
        ui->declare (&c.metaFlange, "0", "");
        ui->addCheckButton ("MetaFlange", &c.metaFlange);
        knob (&c.pulseSpeed, "1");
        ui->addHorizontalSlider ("PulseSpeed", &c.pulseSpeed, initial.pulseSpeed, 0.0f, 0.1f, 0.001f);
        knob (&c.depth, "2");
        ui->addHorizontalSlider ("Depth", &c.depth, initial.depth, 0.0f, 100.0f, 1.0f);
        ui->declare (&c.lowPass, "3", "");
        ui->addCheckButton ("LowPass", &c.lowPass);
        ui->declare (&c.highPass, "4", "");
        ui->addCheckButton ("HighPass", &c.highPass);
        knob (&c.lowPassCutoff, "5", nullptr, true);
        ui->addHorizontalSlider ("LowPassCutoff", &c.lowPassCutoff, initial.lowPassCutoff, 100.0f, 20000.0f, 1.0f);
        knob (&c.highPassCutoff, "6", nullptr, true);
        ui->addHorizontalSlider ("HighPassCutoff", &c.highPassCutoff, initial.highPassCutoff, 100.0f, 20000.0f, 1.0f);
        ui->closeBox();

        ui->declare (nullptr, "1", "");
        ui->openVerticalBox ("MondoModBasic");
        ui->declare (&c.mondoMod, "0", "");
        ui->addCheckButton ("MondoMod", &c.mondoMod);
        knob (&c.orbitSpeed, "2");
        ui->addHorizontalSlider ("OrbitSpeed", &c.orbitSpeed, initial.orbitSpeed, 0.0f, 0.06f, 0.001f);
        ui->closeBox();

        ui->declare (nullptr, "2", "");
        ui->openVerticalBox ("MicroPitchBasic");
        ui->declare (&c.microPitch, "0", "");
        ui->addCheckButton ("MicroPitch", &c.microPitch);
        knob (&c.detune, "1");
        ui->addHorizontalSlider ("Detune", &c.detune, initial.detune, 0.0f, 50.0f, 1.0f);
        ui->closeBox();

        ui->declare (nullptr, "3", "");
        ui->openVerticalBox ("Singularity");
        knob (&c.singularity, "0");
        ui->addHorizontalSlider ("Singularity", &c.singularity, initial.singularity, 0.0f, 100.0f, 1.0f);
        box ("2", "Basic");
        ui->declare (nullptr, "3", "");
        ui->openVerticalBox ("Singularity");
        knob (&c.attack, "4", "ms");
        ui->addHorizontalSlider ("Attack", &c.attack, initial.attack, 1.0f, 2000.0f, 0.01f);
        ui->closeBox();
        ui->closeBox();
        ui->closeBox();
    }
    ui->closeBox();

    box ("3", "0x00");
    {
        box ("0", "MetaFlange");
        knob (&c.pulseMix, "10");
        ui->addHorizontalSlider ("PulseMix", &c.pulseMix, initial.pulseMix, 0.0f, 100.0f, 1.0f);
        knob (&c.stereo, "1");
        ui->addHorizontalSlider ("Stereo", &c.stereo, initial.stereo, 0.0f, 180.0f, 1.0f);
        ui->closeBox();

        box ("1", "Singularity");
        knob (&c.outerFlangerFeedback, "0");
        ui->addHorizontalSlider ("FlangerFeedback", &c.outerFlangerFeedback, initial.outerFlangerFeedback, -100.0f, 100.0f, 0.0f);
        knob (&c.singFeedback, "1");
        ui->addHorizontalSlider ("SingFeedback", &c.singFeedback, initial.singFeedback, 0.0f, 100.0f, 1.0f);
        knob (&c.flangeDelayS, "2", "ms");
        ui->addHorizontalSlider ("FlangeDelayS", &c.flangeDelayS, initial.flangeDelayS, 0.5f, 100.0f, 0.1f);
        box ("3", "0x00");
        box ("1", "Singularity");
        knob (&c.innerFlangerFeedback, "0");
        ui->addHorizontalSlider ("FlangerFeedback", &c.innerFlangerFeedback, initial.innerFlangerFeedback, -100.0f, 100.0f, 0.0f);
        ui->closeBox();
        ui->closeBox();
        knob (&c.singularDelayS, "3", "ms");
        ui->addHorizontalSlider ("SingularDelayS", &c.singularDelayS, initial.singularDelayS, 0.5f, 100.0f, 0.1f);
        ui->closeBox();
    }
    ui->closeBox();

    box ("4", "TriChorus");
    ui->declare (&c.triChorus, "0", "");
    ui->addCheckButton ("Tri-Chorus", &c.triChorus);
    knob (&c.delayC, "1", "ms");
    ui->addHorizontalSlider ("DelayC", &c.delayC, initial.delayC, 0.5f, 100.0f, 0.1f);
    ui->closeBox();

    box ("5", "0x00");
    {
        box ("0", "MondoMod");
        knob (&c.mondoPhaseAM, "0");
        ui->addHorizontalSlider ("MondoPhaseAM", &c.mondoPhaseAM, initial.mondoPhaseAM, -180.0f, 180.0f, 1.0f);
        knob (&c.mondoPhaseFM, "1");
        ui->addHorizontalSlider ("MondoPhaseFM", &c.mondoPhaseFM, initial.mondoPhaseFM, -180.0f, 180.0f, 1.0f);
        knob (&c.fmRange, "2", "semitones");
        ui->addHorizontalSlider ("FMRange", &c.fmRange, initial.fmRange, 0.0f, 12.0f, 0.01f);
        knob (&c.amDepth, "3");
        ui->addHorizontalSlider ("AMDepth", &c.amDepth, initial.amDepth, 0.0f, 100.0f, 1.0f);
        knob (&c.fmDepth, "4");
        ui->addHorizontalSlider ("FMDepth", &c.fmDepth, initial.fmDepth, 0.0f, 100.0f, 1.0f);
        knob (&c.rotation, "5");
        ui->addHorizontalSlider ("Rotation", &c.rotation, initial.rotation, 0.0f, 360.0f, 1.0f);
        knob (&c.orbitMix, "6");
        ui->addHorizontalSlider ("OrbitMix", &c.orbitMix, initial.orbitMix, 0.0f, 100.0f, 1.0f);
        ui->closeBox();

        box ("1", "MicroPitch");
        knob (&c.haas, "1");
        ui->addHorizontalSlider ("Haas", &c.haas, initial.haas, 0.0f, 100.0f, 1.0f);
        knob (&c.shiftMix, "1");
        ui->addHorizontalSlider ("ShiftMix", &c.shiftMix, initial.shiftMix, 0.0f, 100.0f, 1.0f);
        knob (&c.lDelay, "2", "ms");
        ui->addHorizontalSlider ("LDelay", &c.lDelay, initial.lDelay, 0.5f, 100.0f, 0.1f);
        knob (&c.rDelay, "3", "ms");
        ui->addHorizontalSlider ("RDelay", &c.rDelay, initial.rDelay, 0.5f, 100.0f, 0.1f);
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
void singularityDSP::instanceInit (int rate)
{
    instanceConstants (rate);
    instanceResetUserInterface();
    instanceClear();
}

void singularityDSP::instanceConstants (int rate)
{
    sampleRate = rate;
    fs = engine::clampedRate (rate);
    rampStep = kRampSpeed / fs;
    halfRate = fs / 2.0f;
    smoothingPole = engine::smootherPole (fs);
    samplesPerMs = fs / 1000.0f;

    // Lagrange taps are limited to half a second of frames, and further to one less than the ring
    // size.
    const int halfRateTap = (int) halfRate;
    inputMaxTap = std::min (halfRateTap, (int) inputRingSize - 1);
    lineMaxTap = std::min (halfRateTap, (int) lineRingSize - 1);
}

void singularityDSP::instanceResetUserInterface()
{
    controls = Controls {};
}

void singularityDSP::Channel::clearState (uint32_t counter, uint64_t written) noexcept
{
    // Empties all four rings of the channel and zeroes both loop states and their filters.
    input.clearRecent (counter, written);
    flanger.clearRecent (counter, written);
    mondoMod.clearRecent (counter, written);
    microPitch.clearRecent (counter, written);
    shortLoopSum = shortLoopOut = flangerOut = 0.0f;
    shortLoopFilters.clear();
    flangerFilters.clear();
}

// Runs on the audio thread at a transport start: only what was written since the last clear
// can be non-zero, so only that is cleared.
void singularityDSP::instanceClear()
{
    for (auto& channel : channels)
        channel.clearState (writeCounter, writtenSinceClear);

    writtenSinceClear = 0;
    writeCounter = 0;
    ramps = Ramps {};

    for (auto& smoother : smoothers)
        smoother.clear();

    amount = 0.0f;
    // With started false, the next frame sets the start phases instead of advancing them; the
    // rotation gains rise from 0 at their fixed smoothing.
    started = false;
    flangerPhaseL = flangerPhaseR = fmPhase = amPhase = rotationPhase = 0.0;
    mondoTransposer = upTransposer = downTransposer = 0.0;
    rotationGainL = rotationGainR = 0.0f;
}

//==============================================================================
// A stage switched fully off passes its input and is held at rest: fed silence it would only
// decay towards zero (through denormals) while its output is multiplied by 0.
float singularityDSP::SwitchableFilterPair::process (float v, const FilterFrame& frame) noexcept
{
    float afterLow = v;
    const float lowOn = frame.lowPassOn;

    // lowOn both scales the filter's input and crossfades its output: at 0.5 the result is 0.5 v +
    // 0.5 LP(0.5 v).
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
        // The cutoff is raised to at least kLowestCutoffHz, held below Nyquist and then prewarped
        // for fs.
        return engine::prewarp (engine::cutoffBelowNyquist (std::max (kLowestCutoffHz, cutoff), fs), fs);
    };

    frame.lowPassOn = 1.0f - ramps.lowPassOff;
    frame.highPassOn = 1.0f - ramps.highPassOff;

    // Coefficients are rebuilt only while a filter is at least partly on. When it is off, the
    // stale coefficients stay unused, since process then skips that filter.
    if (frame.lowPassOn > 0.0f)
        frame.lowPass.set (warped (smoothers[lowPassHz].value), engine::kButterworth2Damping);

    if (frame.highPassOn > 0.0f)
        frame.highPass.set (warped (smoothers[highPassHz].value), engine::kButterworth2Damping);
}

// One channel of the MetaFlange section: the input ring for the dry tap, the two-sample short
// feedback loop, and the swept flanger with its own filters.
float singularityDSP::metaFlange (Channel& ch, float input, float flangerDelay, const FlangeFrame& frame) noexcept
{
    // x is zero while bypassed or while the section is off, so all of this channel's MetaFlange
    // state is fed silence.
    const float x = input * frame.notBypassed * frame.sectionOn;
    ch.input.write (writeCounter, x);

    // Z[n] = x + fb Y[n-1], Y[n] = LPHP(Z[n-1])
    const float shortOut = ch.shortLoopFilters.process (ch.shortLoopSum, frame.filters);
    ch.shortLoopSum = x + frame.feedback * ch.shortLoopOut;
    ch.shortLoopOut = shortOut;

    // The flanger ring takes the input plus feedback from last frame's filtered flanger output.
    ch.flanger.write (writeCounter, x + frame.feedback * ch.flangerOut);
    const float flanged = ch.flangerFilters.process (ch.flanger.readLagrange5 (writeCounter, flangerDelay, lineMaxTap),
                                                     frame.filters);
    ch.flangerOut = flanged;

    const float dryTap = ch.input.readLagrange5 (writeCounter, frame.dryTapDelay, inputMaxTap);
    // triChorusScale is 2^-triChorus. With Tri-Chorus on, the short loop joins the flanger at half
    // weight each; with it off, the flanger passes alone at full weight.
    const float mixed = (1.0f - frame.pulseMix) * dryTap
                      + frame.pulseMix * frame.triChorusScale * (frame.triChorus * shortOut + flanged);

    // At sectionOn 0 the input passes scaled only by the bypass fade.
    return frame.sectionOn * mixed + (1.0f - frame.sectionOn) * frame.notBypassed * input;
}

//==============================================================================
void singularityDSP::compute (int count, float** inputs, float** outputs)
{
    if (count <= 0)
        return;

    // This is a copy, so controls changed during the block apply from the next block.
    const Controls c = controls;

    std::array<float, smoothedCount> targets {};
    targets[lowPassHz] = c.lowPassCutoff;
    targets[highPassHz] = c.highPassCutoff;
    targets[stereoDegrees] = c.stereo;
    targets[pulseHz] = c.pulseSpeed;
    targets[orbitHz] = c.orbitSpeed;
    targets[depthShare] = c.depth / 100.0f;
    targets[pulseMixShare] = c.pulseMix / 100.0f;
    targets[fmDepthShare] = c.fmDepth / 100.0f;
    targets[amDepthShare] = c.amDepth / 100.0f;
    targets[orbitMixShare] = c.orbitMix / 100.0f;
    targets[shiftMixShare] = c.shiftMix / 100.0f;
    targets[haasShare] = c.haas / 100.0f;
    targets[leftDelaySeconds] = c.lDelay / 1000.0f;
    targets[rightDelaySeconds] = c.rDelay / 1000.0f;
    // 50 on the slider gives 0.5 semitones.
    targets[detuneSemitones] = c.detune / 100.0f;
    // Example: -6 dB gives a gain of about 0.501.
    targets[outputGain] = std::pow (10.0f, c.mix / 20.0f);

    const float amountTarget = c.singularity / 100.0f;
    // This is the pole of the one-pole that moves amount towards its target each frame; 0 makes
    // amount jump to the target.
    const float amountSmoothing = singularity::amountPole (fs, c.attack);
    const float fmScale = c.fmRange / 24.0f;
    const float rotationScale = c.rotation / 360.0f;
    const float fmOffset = c.mondoPhaseFM * kPi / 180.0f;
    const float amOffset = c.mondoPhaseAM * kPi / 180.0f;
    // Wet is a checkbox: when it is off, the raw input is added at unit gain on top of the
    // processed output.
    const float dry = 1.0f - c.wet;
    const double invFs = 1.0 / (double) fs;

    FlangeFrame frame;
    frame.triChorus = c.triChorus;
    frame.triChorusScale = std::exp2 (-c.triChorus);
    frame.dryTapDelay = c.delayC * samplesPerMs;

    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];

    for (int i = 0; i < count; ++i)
    {
        const float inputL = inL[i];
        const float inputR = inR[i];

        // 1. Ramps and smoothers.
        ramps.bypass = engine::rampTowards (ramps.bypass, c.bypass, rampStep);
        // These ramps track "off", so their targets are 1 minus each toggle; at a ramp of 1 the
        // section is fully out.
        ramps.metaFlangeOff = engine::rampTowards (ramps.metaFlangeOff, 1.0f - c.metaFlange, rampStep);
        ramps.lowPassOff = engine::rampTowards (ramps.lowPassOff, 1.0f - c.lowPass, rampStep);
        ramps.highPassOff = engine::rampTowards (ramps.highPassOff, 1.0f - c.highPass, rampStep);
        ramps.mondoModOff = engine::rampTowards (ramps.mondoModOff, 1.0f - c.mondoMod, rampStep);
        ramps.microPitchOff = engine::rampTowards (ramps.microPitchOff, 1.0f - c.microPitch, rampStep);

        // All smoothers step before anything reads them this frame.
        for (size_t s = 0; s < smoothers.size(); ++s)
            smoothers[s].process (targets[s], smoothingPole);

        auto smoothed = [this] (Smoothed which) { return smoothers[(size_t) which].value; };
        const float notBypassed = 1.0f - ramps.bypass;

        // 2. The singularity amount drives the feedback and the flanger delay.
        amount = amountSmoothing * amount + (1.0f - amountSmoothing) * amountTarget;

        // 3. MetaFlange.
        const float stereo = smoothed (stereoDegrees);

        if (started)
        {
            const double increment = (double) smoothed (pulseHz) * invFs;
            flangerPhaseL = engine::advancePhase (flangerPhaseL, increment);
            flangerPhaseR = engine::advancePhase (flangerPhaseR, increment);
        }
        else
        {
            flangerPhaseL = singularity::flangerStartPhase (stereo, -1.0f);
            flangerPhaseR = singularity::flangerStartPhase (stereo, 1.0f);
        }

        // At each oscillator trough the delay passes through 0, whatever the depth and amount.
        const float delayBase = (amount * c.singularDelayS + c.flangeDelayS) * smoothed (depthShare) * samplesPerMs;
        // Example: flange 2 ms, singular 10 ms, amount 0.5 and depth 100 % at 48 kHz give 7 ms, or
        // 336 frames, and the delays swing between 0 and 672.
        const float delayL = delayBase * (1.0f + singularity::flangerOscillator (flangerPhaseL, stereo, -1.0f));
        const float delayR = delayBase * (1.0f + singularity::flangerOscillator (flangerPhaseR, stereo, 1.0f));

        updateFilterFrame (frame.filters);
        frame.sectionOn = 1.0f - ramps.metaFlangeOff;
        frame.notBypassed = notBypassed;
        // Feedback uses the raw control values plus the smoothed amount, so feedback knob moves
        // are not smoothed.
        frame.feedback = singularity::feedbackFraction (c.outerFlangerFeedback, c.singFeedback, c.innerFlangerFeedback, amount);
        frame.pulseMix = smoothed (pulseMixShare);

        const float flangedL = metaFlange (channels[0], inputL, delayL, frame);
        const float flangedR = metaFlange (channels[1], inputR, delayR, frame);

        // 4. MondoMod.
        const float mondoOn = 1.0f - ramps.mondoModOff;
        // The ring is written scaled by the on-ramp, so a section that is off writes silence.
        channels[0].mondoMod.write (writeCounter, mondoOn * flangedL);
        channels[1].mondoMod.write (writeCounter, mondoOn * flangedR);

        if (started)
        {
            const double increment = (double) smoothed (orbitHz) * invFs;
            fmPhase = engine::advancePhase (fmPhase, increment);
            amPhase = engine::advancePhase (amPhase, increment);
            rotationPhase = engine::advancePhase (rotationPhase, increment);
        }
        else
        {
            // The oscillators subtract the same phase offset in radians, so each starts at sin(pi)
            // = 0. The rotation starts at 0, where angle equals rotationScale.
            fmPhase = 0.5 + (double) c.mondoPhaseFM / 360.0;
            amPhase = 0.5 + (double) c.mondoPhaseAM / 360.0;
            rotationPhase = 0.0;
        }

        const float fmOscillator = std::sin ((float) (kTwoPi * fmPhase) - fmOffset);
        const float amOscillator = std::sin ((float) (kTwoPi * amPhase) - amOffset);

        // With controls in their slider ranges the exponent is not negative, so the ratio is at
        // least 1. FMRange 12 with depth 0 gives exp2(0.5), about 1.414; depth 1 at the oscillator
        // peak gives exp2(1.5), about 2.83.
        const float ratio = std::exp2 (((fmOscillator + 1.0f) * smoothed (fmDepthShare) + 1.0f) * fmScale);
        mondoTransposer = engine::advanceTransposer (mondoTransposer, (double) ratio);

        // The crossfade weight comes from the transposer phase alone, not from the shifted
        // position: the crossfade exists to hide the phase's wrap, which the shift does not move,
        // and so the two weights stay in 0..1 and the signal never modulates the read's gain.
        const float weight = engine::transposerWeight (mondoTransposer);
        // amFactor runs from 1 to 3 as the AM depth goes from 0 to 100 %.
        const float amFactor = (amOscillator + 1.0f) * smoothed (amDepthShare) + 1.0f;
        const float shiftedL = engine::transposerRead (channels[0].mondoMod, writeCounter,
                                                       mondoTransposer + singularity::transposerReadOffset (amFactor, mondoOn, flangedL), weight);
        const float shiftedR = engine::transposerRead (channels[1].mondoMod, writeCounter,
                                                       mondoTransposer + singularity::transposerReadOffset (amFactor, mondoOn, flangedR), weight);

        // angle spans 0..2 rotationScale as the sine runs from 1 to -1.
        const float angle = (1.0f - std::sin ((float) (kTwoPi * rotationPhase))) * rotationScale;
        // The offsets of 1.5 and 1.0 put left and right half a triangle cycle apart, so one gain
        // rises as the other falls.
        rotationGainL = kRotationGainPole * rotationGainL + kRotationGainStep * singularity::rotationGain (angle + 1.5f);
        rotationGainR = kRotationGainPole * rotationGainR + kRotationGainStep * singularity::rotationGain (angle + 1.0f);

        const float orbitMix = smoothed (orbitMixShare);
        const float shiftedSum = shiftedL + shiftedR;
        // Both sides pan the same shifted sum by their own rotation gains. Fully on, the result is
        // (1 - orbitMix) flangedL + orbitMix gainL (shiftedL + shiftedR).
        const float mondoL = mondoOn * ((1.0f - orbitMix) * mondoOn * flangedL + orbitMix * rotationGainL * shiftedSum)
                           + (1.0f - mondoOn) * flangedL;
        const float mondoR = mondoOn * ((1.0f - orbitMix) * mondoOn * flangedR + orbitMix * rotationGainR * shiftedSum)
                           + (1.0f - mondoOn) * flangedR;

        // 5. MicroPitch.
        const float pitchOn = 1.0f - ramps.microPitchOff;
        const float shiftMix = smoothed (shiftMixShare);
        auto& ringL = channels[0].microPitch;
        auto& ringR = channels[1].microPitch;
        // Scaled by pitchOn, so MicroPitch rings fill with silence while the section is off.
        ringL.write (writeCounter, pitchOn * mondoL);
        ringR.write (writeCounter, pitchOn * mondoR);

        const float haasScale = fs * smoothed (haasShare);
        // The left side crossfades, by ShiftMix, two reads of its own ring at the left and the
        // right delays.
        const float haasL = (1.0f - shiftMix) * ringL.readLagrange5 (writeCounter, smoothed (leftDelaySeconds) * haasScale, lineMaxTap)
                          + shiftMix * ringL.readLagrange5 (writeCounter, smoothed (rightDelaySeconds) * haasScale, lineMaxTap);

        const float detune = smoothed (detuneSemitones);
        // The right side crossfades an up-shifted and a down-shifted read of its own ring. A
        // detune of 0.5 semitones gives ratios of about 1.029 and 0.971.
        upTransposer = engine::advanceTransposer (upTransposer, (double) std::exp2 (detune / 12.0f));
        downTransposer = engine::advanceTransposer (downTransposer, (double) std::exp2 (-detune / 12.0f));
        const float detunedR = (1.0f - shiftMix) * engine::transposerRead (ringR, writeCounter, upTransposer, engine::transposerWeight (upTransposer))
                             + shiftMix * engine::transposerRead (ringR, writeCounter, downTransposer, engine::transposerWeight (downTransposer));

        const float stageL = pitchOn * haasL + (1.0f - pitchOn) * mondoL;
        const float stageR = pitchOn * detunedR + (1.0f - pitchOn) * mondoR;

        // 6. Output.
        const float gain = smoothed (outputGain);
        // The output gain also scales the bypass path, while the dry term skips it.
        outL[i] = gain * (ramps.bypass * inputL + notBypassed * stageL) + dry * inputL;
        outR[i] = gain * (ramps.bypass * inputR + notBypassed * stageR) + dry * inputR;

        // 7.
        started = true;
        // started turns true only at the end of the frame, so the first frame after a clear uses
        // the start phases all the way through.
        ++writeCounter;
    }

    // The count saturates at lineRingSize, so it stays bounded however long the run lasts.
    writtenSinceClear = std::min<uint64_t> (writtenSinceClear + (uint64_t) count, lineRingSize);
}
