/*
 * Widens a stereo signal from two kinds of source per side. Every frame both inputs are written
 * into dry rings and Haas rings at one shared write counter. The Haas signal reads both Haas rings
 * at smoothed delays with 5-point Lagrange interpolation, and its last value feeds back into both
 * Haas rings; the shift signal reads the dry rings through two transposers. Four sources, two Haas
 * and two shift, are levelled and panned into a bus, followed by per-side gain, the width matrix,
 * the dry/wet mix, a trim, the output low-pass and the bypass crossfade. framesSinceClear lets
 * instanceClear wipe only the ring region written since the last clear.
 */
#include "Shifter.h"

#include <cmath>

namespace
{
constexpr float kOutputTrim = 0.63095737f;      // -4 dB
// Example: 9 gives 0.18 semitones, a read ratio of exp2(0.18 / 12), about 1.0105.
constexpr float kShiftSemitonesPerUnit = 0.02f; // +-50 spans +-1 semitone

// Percent, pan (-100 left .. +100 right) and milliseconds into the units the signal path uses.
constexpr float fromPercent (float value) { return 0.01f * value; }
// This is a linear share of the right bus: -100 gives 0, 0 gives 0.5 and 100 gives 1, and the left
// bus gets the rest.
constexpr float rightShare (float pan) { return (pan + 100.0f) / 200.0f; }
constexpr float fromMilliseconds (float ms) { return 0.001f * ms; }

constexpr std::array<const char*, shifterDSP::sourceCount> kSourceLabels {
    "LeftDelay", "LeftShift", "RightDelay", "RightShift"
};
constexpr std::array<const char*, shifterDSP::sourceCount> kSourceKeys { "0", "1", "2", "3" };
// Both delay sources start fully in the right bus and both shift sources fully in the left.
constexpr std::array<float, shifterDSP::sourceCount> kInitialPans { 100.0f, -100.0f, 100.0f, -100.0f };

void addMillisecondsKnob (UI* ui, const char* label, float* zone, const char* key, float init)
{
    engine::addKnob (ui, label, zone, key, init, 0.5f, 100.0f, 0.1f, nullptr, "ms");
}
} // namespace

void shifterDSP::buildUserInterface (UI* ui)
{
    ui->openVerticalBox ("Shifter");

    ui->declare (&bypass, "0", "");
    ui->addCheckButton ("Bypass", &bypass);

    ui->declare (nullptr, "1", "");
    ui->openHorizontalBox ("Main");
    engine::addKnob (ui, "LShift", &leftShiftAmount, "0", 9.0f, -50.0f, 50.0f, 1.0f);
    engine::addKnob (ui, "RShift", &rightShiftAmount, "1", -9.0f, -50.0f, 50.0f, 1.0f);
    addMillisecondsKnob (ui, "LDelay", &leftDelayMs, "2", 10.8f);
    addMillisecondsKnob (ui, "RDelay", &rightDelayMs, "3", 9.0f);
    engine::addKnob (ui, "Haas", &haas, "4", 100.0f, 0.0f, 100.0f, 1.0f);
    engine::addKnob (ui, "Mix", &mix, "5", 100.0f, 0.0f, 100.0f, 1.0f);
    ui->closeBox();

    ui->declare (nullptr, "1", "");
    ui->openHorizontalBox ("MicroPitch");
    ui->addCheckButton ("FBToggle", &feedbackOn);
    engine::addKnob (ui, "XTalkHaas", &xTalkHaas, "0", 0.0f, -100.0f, 100.0f, 0.1f);
    engine::addKnob (ui, "XTalkShift", &xTalkShift, "1", 0.0f, -100.0f, 100.0f, 0.1f);
    engine::addKnob (ui, "Feedback", &feedback, "3", 0.0f, -50.0f, 50.0f, 0.1f);
    engine::addKnob (ui, "FBXtalk", &feedbackXTalk, "4", 0.0f, -50.0f, 50.0f, 0.1f);
    engine::addKnob (ui, "Width", &width, "5", 100.0f, 0.0f, 100.0f, 1.0f);
    ui->closeBox();

    ui->declare (nullptr, "2", "");
    ui->openVerticalBox ("Mixer");

    ui->declare (nullptr, "0", "");
    ui->openHorizontalBox ("Levels");
    for (size_t s = 0; s < sourceCount; ++s)
        engine::addKnob (ui, kSourceLabels[s], &levels[s], kSourceKeys[s], 100.0f, -100.0f, 100.0f, 0.1f);
    ui->closeBox();

    ui->declare (nullptr, "1", "");
    ui->openHorizontalBox ("Pan");
    for (size_t s = 0; s < sourceCount; ++s)
        engine::addKnob (ui, kSourceLabels[s], &pans[s], kSourceKeys[s], kInitialPans[s], -100.0f, 100.0f, 0.1f);
    ui->closeBox();

    ui->declare (nullptr, "2", "");
    ui->openHorizontalBox ("Out");
    engine::addKnob (ui, "LEFT", &leftOutDb, "0", 0.0f, -48.0f, 48.0f, 0.1f);
    engine::addKnob (ui, "RIGHT", &rightOutDb, "1", 0.0f, -48.0f, 48.0f, 0.1f);
    ui->closeBox();

    ui->closeBox();
    ui->closeBox();
}

void shifterDSP::metadata (Meta* m)
{
    m->declare ("name", "Shifter");
    m->declare ("description", "stereo widener: Haas delays and micro pitch shifts");
}

void shifterDSP::instanceConstants (int rate)
{
    sampleRate = rate;
    fs = engine::clampedRate (rate);
    pole = engine::smootherPole (fs);
    bypassStep = engine::switchRampStep (fs);
    // maxHaasTap limits the Lagrange reads to half a second of frames, 24000 at 48 kHz.
    maxHaasTap = (int) (0.5f * fs);
    lowPassCoeffs.set (fs);
}

void shifterDSP::instanceResetUserInterface()
{
    bypass = 0.0f;
    leftShiftAmount = 9.0f;
    rightShiftAmount = -9.0f;
    leftDelayMs = 10.8f;
    rightDelayMs = 9.0f;
    haas = 100.0f;
    mix = 100.0f;
    feedbackOn = 0.0f;
    xTalkHaas = 0.0f;
    xTalkShift = 0.0f;
    feedback = 0.0f;
    feedbackXTalk = 0.0f;
    width = 100.0f;
    levels.fill (100.0f);
    pans = kInitialPans;
    leftOutDb = 0.0f;
    rightOutDb = 0.0f;
}

void shifterDSP::instanceClear()
{
    // The counter restarts at 0 below, so only what was written since the last clear is dirty.
    for (auto* line : { &dryLeft, &dryRight, &haasLeft, &haasRight })
        line->clearRecent (writeCounter, framesSinceClear);

    writeCounter = 0;
    framesSinceClear = 0;
    // Assigning a fresh Smoothers resets every smoother at once, and a zero previousHaas starts
    // the feedback loop silent.
    smooth = Smoothers();
    bypassRamp = 0.0f;
    previousHaas = 0.0f;
    leftShiftPhase = rightShiftPhase = 0.0;

    for (auto& filter : lowPass)
        filter.clear();
}

void shifterDSP::compute (int count, float** inputs, float** outputs)
{
    // This also keeps a negative count from wrapping when it is cast to uint64_t and added to
    // framesSinceClear.
    if (count <= 0)
        return;

    const float bypassTarget = bypass;
    const float leftShiftTarget = kShiftSemitonesPerUnit * leftShiftAmount;
    const float rightShiftTarget = kShiftSemitonesPerUnit * rightShiftAmount;
    const float leftDelayTarget = fromMilliseconds (leftDelayMs);
    const float rightDelayTarget = fromMilliseconds (rightDelayMs);
    const float haasTarget = fromPercent (haas);
    const float mixTarget = fromPercent (mix);
    const float feedbackGate = feedbackOn;
    const float xTalkHaasTarget = fromPercent (xTalkHaas);
    const float xTalkShiftTarget = fromPercent (xTalkShift);
    const float feedbackTarget = fromPercent (feedback);
    const float feedbackXTalkTarget = fromPercent (feedbackXTalk);
    const float widthTarget = fromPercent (width);
    const float leftGainTarget = engine::decibelsToGain (leftOutDb);
    const float rightGainTarget = engine::decibelsToGain (rightOutDb);

    std::array<float, sourceCount> levelTargets {}, panTargets {};
    for (size_t s = 0; s < sourceCount; ++s)
    {
        levelTargets[s] = fromPercent (levels[s]);
        panTargets[s] = rightShare (pans[s]);
    }

    // A second smoothing stage run in double, with its output cast back to float.
    auto glide = [this] (engine::BasicControlSmoother<double>& smoother, float value)
    {
        return (float) smoother.process ((double) value, (double) pole);
    };

    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];

    for (int i = 0; i < count; ++i)
    {
        const float xL = inL[i];
        const float xR = inR[i];
        const uint32_t w = writeCounter;

        std::array<float, sourceCount> level {}, pan {};
        for (size_t s = 0; s < sourceCount; ++s)
        {
            level[s] = smooth.level[s].process (levelTargets[s], pole);
            pan[s] = smooth.pan[s].process (panTargets[s], pole);
        }

        const float fb = smooth.feedback.process (feedbackTarget, pole);
        const float fbx = smooth.feedbackXTalk.process (feedbackXTalkTarget, pole);
        bypassRamp = engine::rampTowards (bypassRamp, bypassTarget, bypassStep);
        const float r = bypassRamp;
        // Feedback and its crosstalk simply add, and both scale last frame's Haas output: fb = 0.3
        // and fbx = 0.2 feed back 0.5 of it. With the toggle at 0 the loop is silent.
        const float loop = feedbackGate * (fb + fbx) * previousHaas;

        // The input is faded by the bypass ramp before it is written, so the rings fill with
        // silence while bypassed.
        const float xr = xR * (1.0f - r);
        dryRight.write (w, xr);
        // The same loop signal goes into both Haas rings.
        haasRight.write (w, xr + loop);

        const float xl = xL * (1.0f - r);
        dryLeft.write (w, xl);
        haasLeft.write (w, xl + loop);

        // Haas signal
        const float ha = smooth.haas.process (haasTarget, pole);
        const float xh = smooth.xTalkHaas.process (xTalkHaasTarget, pole);
        // Each delay passes two smoothers in a row: its speed, and so the pitch of what it reads,
        // then bends smoothly instead of jumping when the knob moves.
        const float delayLeft = glide (smooth.leftDelayGlide, smooth.leftDelay.process (leftDelayTarget, pole)) * fs * ha;
        const float delayRight = glide (smooth.rightDelayGlide, smooth.rightDelay.process (rightDelayTarget, pole)) * fs * ha;
        // The left Haas ring gives the main read, and the right one is added scaled by the
        // crosstalk, which runs from -1 to 1.
        const float h = haasLeft.readLagrange5 (w, delayLeft, maxHaasTap)
                      + xh * haasRight.readLagrange5 (w, delayRight, maxHaasTap);
        previousHaas = h;

        // Shift signal
        const float xs = smooth.xTalkShift.process (xTalkShiftTarget, pole);
        const float sL = smooth.leftShift.process (leftShiftTarget, pole);
        const float sR = smooth.rightShift.process (rightShiftTarget, pole);
        leftShiftPhase = engine::advanceTransposer (leftShiftPhase, std::exp2 ((double) sL / 12.0));
        rightShiftPhase = engine::advanceTransposer (rightShiftPhase, std::exp2 ((double) sR / 12.0));
        // Shift reads come from the dry rings, so the Haas feedback loop never reaches the shift
        // signal.
        const float shiftLeft = engine::transposerRead (dryLeft, w, leftShiftPhase, engine::transposerWeight (leftShiftPhase));
        const float shiftRight = engine::transposerRead (dryRight, w, rightShiftPhase, engine::transposerWeight (rightShiftPhase));
        const float sh = shiftLeft + xs * shiftRight;

        // Mixer: both delay sources carry the Haas signal, both shift sources the shift signal.
        const std::array<float, sourceCount> signal { h, sh, h, sh };
        float busLeft = 0.0f, busRight = 0.0f;
        for (size_t s = 0; s < sourceCount; ++s)
        {
            // signal follows the kSourceLabels order, which matches level and pan.
            const float v = level[s] * signal[s];
            busRight += pan[s] * v;
            busLeft += (1.0f - pan[s]) * v;
        }
        busLeft *= smooth.leftGain.process (leftGainTarget, pole);
        busRight *= smooth.rightGain.process (rightGainTarget, pole);

        const float wd = smooth.width.process (widthTarget, pole);
        // At width 1 each side keeps its own bus; at width 0 both sides carry busLeft + busRight,
        // a mono sum.
        const float wideLeft = busLeft + busRight - wd * busRight;
        const float wideRight = busLeft + busRight - wd * busLeft;

        const float m = smooth.mix.process (mixTarget, pole);
        // xl and xr are already faded by the bypass ramp, so the dry share fades too.
        const float yL = xl * (1.0f - m) + wideLeft * m;
        const float yR = xr * (1.0f - m) + wideRight * m;

        // The trim applies only to the processed path; the bypass path passes xL unscaled.
        outL[i] = xL * r + (1.0f - r) * lowPass[0].process (kOutputTrim * yL, lowPassCoeffs);
        outR[i] = xR * r + (1.0f - r) * lowPass[1].process (kOutputTrim * yR, lowPassCoeffs);

        // The counter is a uint32_t, so it wraps after 2^32 frames.
        ++writeCounter;
    }

    framesSinceClear += (uint64_t) count;
}
