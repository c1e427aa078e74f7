#include "Shifter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kOutputTrim = 0.63095737f;      // -4 dB
constexpr float kShiftSemitonesPerUnit = 0.02f; // +-50 spans +-1 semitone

// Percent, pan (-100 left .. +100 right) and milliseconds into the units the signal path uses.
constexpr float fromPercent (float value) { return 0.01f * value; }
constexpr float rightShare (float pan) { return (pan + 100.0f) / 200.0f; }
constexpr float fromMilliseconds (float ms) { return 0.001f * ms; }

constexpr std::array<const char*, shifterDSP::sourceCount> kSourceLabels {
    "LeftDelay", "LeftShift", "RightDelay", "RightShift"
};
constexpr std::array<const char*, shifterDSP::sourceCount> kSourceKeys { "0", "1", "2", "3" };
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
    maxHaasTap = (int) (0.5f * fs);
    lowPassCoeffs.set (fs);
    heldControls.valid = false;   // the reads follow the rate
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
    smooth = Smoothers();
    bypassRamp = 0.0f;
    previousHaas = 0.0f;
    leftShiftPhase = rightShiftPhase = 0.0;
    lowPass.clear();
    heldControls.valid = false;
}

//==============================================================================
namespace shifter
{
OutputWeights outputWeights (const std::array<float, shifterDSP::sourceCount>& level,
                             const std::array<float, shifterDSP::sourceCount>& pan,
                             float leftGain, float rightGain, float width, float mix) noexcept
{
    // Bus shares of the two signals: both delay sources carry the Haas signal, both shift
    // sources the shift signal.
    const float leftHaas = level[shifterDSP::leftDelay] * (1.0f - pan[shifterDSP::leftDelay])
                         + level[shifterDSP::rightDelay] * (1.0f - pan[shifterDSP::rightDelay]);
    const float leftShift = level[shifterDSP::leftShift] * (1.0f - pan[shifterDSP::leftShift])
                          + level[shifterDSP::rightShift] * (1.0f - pan[shifterDSP::rightShift]);
    const float rightHaas = level[shifterDSP::leftDelay] * pan[shifterDSP::leftDelay]
                          + level[shifterDSP::rightDelay] * pan[shifterDSP::rightDelay];
    const float rightShift = level[shifterDSP::leftShift] * pan[shifterDSP::leftShift]
                           + level[shifterDSP::rightShift] * pan[shifterDSP::rightShift];

    // L' = L + (1 - wd) R and R' = (1 - wd) L + R, then the mix, then the trim.
    const float narrow = 1.0f - width;
    const float wet = kOutputTrim * mix;

    OutputWeights w;
    w.dry = kOutputTrim * (1.0f - mix);
    w.haas = engine::stereo::frame (wet * (leftGain * leftHaas + narrow * rightGain * rightHaas),
               wet * (narrow * leftGain * leftHaas + rightGain * rightHaas));
    w.shift = engine::stereo::frame (wet * (leftGain * leftShift + narrow * rightGain * rightShift),
                wet * (narrow * leftGain * leftShift + rightGain * rightShift));
    return w;
}
} // namespace shifter

shifterDSP::Targets shifterDSP::readTargets() noexcept
{
    Targets t;
    t.bypass = bypass;
    t.leftShift = kShiftSemitonesPerUnit * leftShiftAmount;
    t.rightShift = kShiftSemitonesPerUnit * rightShiftAmount;
    t.leftDelay = fromMilliseconds (leftDelayMs);
    t.rightDelay = fromMilliseconds (rightDelayMs);
    t.haas = fromPercent (haas);
    t.mix = fromPercent (mix);
    t.feedbackGate = feedbackOn;
    t.xTalkHaas = fromPercent (xTalkHaas);
    t.xTalkShift = fromPercent (xTalkShift);
    t.feedback = fromPercent (feedback);
    t.feedbackXTalk = fromPercent (feedbackXTalk);
    t.width = fromPercent (width);
    const auto& gains = busGains.get ({ leftOutDb, rightOutDb }, [this]
    {
        return std::array<float, 2> { engine::decibelsToGain (leftOutDb), engine::decibelsToGain (rightOutDb) };
    });
    t.leftGain = gains[0];
    t.rightGain = gains[1];

    for (size_t s = 0; s < sourceCount; ++s)
    {
        t.level[s] = fromPercent (levels[s]);
        t.pan[s] = rightShare (pans[s]);
    }

    return t;
}

bool shifterDSP::smoothersHold (const Targets& t) const noexcept
{
    bool hold = engine::rampHolds (bypassRamp, t.bypass, bypassStep);

    for (size_t s = 0; s < sourceCount; ++s)
        hold = hold && smooth.level[s].holds (t.level[s]) && smooth.pan[s].holds (t.pan[s]);

    return hold
        && smooth.feedback.holds (t.feedback) && smooth.feedbackXTalk.holds (t.feedbackXTalk)
        && smooth.leftDelay.holds (t.leftDelay) && smooth.rightDelay.holds (t.rightDelay)
        && smooth.leftDelayGlide.holds ((double) smooth.leftDelay.value)
        && smooth.rightDelayGlide.holds ((double) smooth.rightDelay.value)
        && smooth.haas.holds (t.haas) && smooth.xTalkHaas.holds (t.xTalkHaas)
        && smooth.xTalkShift.holds (t.xTalkShift)
        && smooth.leftShift.holds (t.leftShift) && smooth.rightShift.holds (t.rightShift)
        && smooth.leftGain.holds (t.leftGain) && smooth.rightGain.holds (t.rightGain)
        && smooth.width.holds (t.width) && smooth.mix.holds (t.mix);
}

// The smoothed values as they stand, and what the frame derives from them: the Haas reads, the
// transposer ratios and the output weights.
shifterDSP::FrameControls shifterDSP::currentControls (const Targets&) const noexcept
{
    FrameControls c;
    std::array<float, sourceCount> level, pan;

    for (size_t s = 0; s < sourceCount; ++s)
    {
        level[s] = smooth.level[s].value;
        pan[s] = smooth.pan[s].value;
    }

    c.feedback = smooth.feedback.value;
    c.feedbackXTalk = smooth.feedbackXTalk.value;
    c.ramp = bypassRamp;
    c.haas = smooth.haas.value;
    c.xTalkHaas = smooth.xTalkHaas.value;
    c.xTalkShift = smooth.xTalkShift.value;
    c.weights = shifter::outputWeights (level, pan, smooth.leftGain.value, smooth.rightGain.value,
                                        smooth.width.value, smooth.mix.value);

    c.haasLeftRead.set ((float) smooth.leftDelayGlide.value * fs * c.haas, maxHaasTap);
    c.haasRightRead.set ((float) smooth.rightDelayGlide.value * fs * c.haas, maxHaasTap);
    c.leftRatio = std::exp2 ((double) smooth.leftShift.value / 12.0);
    c.rightRatio = std::exp2 ((double) smooth.rightShift.value / 12.0);
    return c;
}

shifterDSP::FrameControls shifterDSP::advanceSmoothers (const Targets& t) noexcept
{
    const float p = pole;

    for (size_t s = 0; s < sourceCount; ++s)
    {
        smooth.level[s].process (t.level[s], p);
        smooth.pan[s].process (t.pan[s], p);
    }

    smooth.feedback.process (t.feedback, p);
    smooth.feedbackXTalk.process (t.feedbackXTalk, p);
    bypassRamp = engine::rampTowards (bypassRamp, t.bypass, bypassStep);
    smooth.haas.process (t.haas, p);
    smooth.xTalkHaas.process (t.xTalkHaas, p);
    // Each delay passes two smoothers in a row: its speed, and so the pitch of what it reads,
    // then bends smoothly instead of jumping when the knob moves.
    smooth.leftDelayGlide.process ((double) smooth.leftDelay.process (t.leftDelay, p), (double) p);
    smooth.rightDelayGlide.process ((double) smooth.rightDelay.process (t.rightDelay, p), (double) p);
    smooth.xTalkShift.process (t.xTalkShift, p);
    smooth.leftShift.process (t.leftShift, p);
    smooth.rightShift.process (t.rightShift, p);
    smooth.leftGain.process (t.leftGain, p);
    smooth.rightGain.process (t.rightGain, p);
    smooth.width.process (t.width, p);
    smooth.mix.process (t.mix, p);

    return currentControls (t);
}

template <bool ControlsHold>
void shifterDSP::computeFrames (int count, float** inputs, float** outputs, const Targets& t, const FrameControls& holding) noexcept
{
    // A copy that the line writes cannot alias, so that it stays in registers.
    const FrameControls held = holding;

    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];

    // The filter works on local copies: the line writes could otherwise alias them, which would
    // make the compiler reload every coefficient and store every memory on each frame.
    const engine::OutputLowPassCoeffs coeffs = lowPassCoeffs;
    auto filter = lowPass;

    // The frames go in three passes over chunks of a block: the lines and the mixer, then the
    // output low-pass alone, then the bypass mix. The low-pass is a chain of recursions that
    // each frame waits on; in a loop of its own, the processor runs it without the line reads
    // and writes competing for the same cycles (a third less time per frame), to the same bits.
    constexpr int chunkFrames = 128;
    std::array<engine::stereo::Frame, chunkFrames> filterInput;
    std::array<float, chunkFrames> ramp;

    // The shift signal, then the mixer, width, mix and trim folded into three weights per
    // channel: the low-pass input of a frame whose lines are written and Haas signal is known.
    auto mixFrame = [&] (size_t j, float xl, float xr, float h, const FrameControls& c)
    {
        const uint32_t w = writeCounter;
        leftShiftPhase = engine::advanceTransposer (leftShiftPhase, c.leftRatio);
        rightShiftPhase = engine::advanceTransposer (rightShiftPhase, c.rightRatio);
        float sh = engine::transposerReadAtPhase (dryLeft, w, leftShiftPhase, engine::transposerWeight (leftShiftPhase));
        if (c.xTalkShift != 0.0f)
            sh += c.xTalkShift * engine::transposerReadAtPhase (dryRight, w, rightShiftPhase, engine::transposerWeight (rightShiftPhase));

        const auto& ow = c.weights;
        filterInput[j] = engine::stereo::frame (ow.dry * xl, ow.dry * xr) + ow.haas * h + ow.shift * sh;
        ramp[j] = c.ramp;
    };

    // Without feedback (FBToggle off, where the card leaves it, or no feedback amount) the Haas
    // lines are fed forward, and while the controls hold so do their reads: a chunk's samples go
    // into the lines first, then each read is taken for the whole chunk (readFrames). A line
    // then takes x, where x + 0 x (previous Haas signal) differs from it only in a zero's sign.
    const bool feedForward = ControlsHold && t.feedbackGate * (held.feedback + held.feedbackXTalk) == 0.0f;
    std::array<float, chunkFrames> haas, crossTalk;

    for (int start = 0; start < count; start += chunkFrames)
    {
        const int frames = std::min (chunkFrames, count - start);

        if (feedForward)
        {
            const uint32_t chunkCounter = writeCounter;
            const float dryShare = 1.0f - held.ramp;

            for (int j = 0; j < frames; ++j)
            {
                const uint32_t w = chunkCounter + (uint32_t) j;
                const float xr = inR[start + j] * dryShare;
                const float xl = inL[start + j] * dryShare;
                dryRight.write (w, xr);
                haasRight.write (w, xr);
                dryLeft.write (w, xl);
                haasLeft.write (w, xl);
            }

            held.haasLeftRead.readFrames (haasLeft, chunkCounter, frames, haas.data());
            if (held.xTalkHaas != 0.0f)
            {
                held.haasRightRead.readFrames (haasRight, chunkCounter, frames, crossTalk.data());
                for (size_t j = 0; j < (size_t) frames; ++j)
                    haas[j] += held.xTalkHaas * crossTalk[j];
            }
            previousHaas = haas[(size_t) frames - 1];

            for (int j = 0; j < frames; ++j, ++writeCounter)
                mixFrame ((size_t) j, inL[start + j] * dryShare, inR[start + j] * dryShare, haas[(size_t) j], held);
        }
        else
        {
            for (int j = 0; j < frames; ++j, ++writeCounter)
            {
                const float xL = inL[start + j];
                const float xR = inR[start + j];
                const uint32_t w = writeCounter;

                FrameControls advanced;
                if constexpr (! ControlsHold)
                    advanced = advanceSmoothers (t);
                const FrameControls& c = ControlsHold ? held : advanced;

                const float r = c.ramp;
                const float loop = t.feedbackGate * (c.feedback + c.feedbackXTalk) * previousHaas;

                const float xr = xR * (1.0f - r);
                dryRight.write (w, xr);
                haasRight.write (w, xr + loop);

                const float xl = xL * (1.0f - r);
                dryLeft.write (w, xl);
                haasLeft.write (w, xl + loop);

                // Haas signal. A cross-talk of 0 adds nothing, so its read is skipped.
                float h = c.haasLeftRead.read (haasLeft, w);
                if (c.xTalkHaas != 0.0f)
                    h += c.xTalkHaas * c.haasRightRead.read (haasRight, w);
                previousHaas = h;

                mixFrame ((size_t) j, xl, xr, h, c);
            }
        }

        for (int j = 0; j < frames; ++j)
            filterInput[(size_t) j] = filter.process (filterInput[(size_t) j], coeffs);

        // Each output follows its own frame's inputs, which an in-place buffer still holds.
        for (int j = 0; j < frames; ++j)
        {
            const int i = start + j;
            const float r = ramp[(size_t) j];
            const auto& filtered = filterInput[(size_t) j];
            outL[i] = inL[i] * r + (1.0f - r) * filtered[0];
            outR[i] = inR[i] * r + (1.0f - r) * filtered[1];
        }
    }

    lowPass = filter;
}

void shifterDSP::compute (int count, float** inputs, float** outputs)
{
    if (count <= 0)
        return;

    const Targets t = readTargets();

    // Controls that hold for the block are read, and their reads and ratios derived, once; and
    // once only for as long as the targets stay as they were: the smoothers step
    // deterministically, so a block with the targets of the last block, which held, holds too.
    const bool holdsAsBefore = heldControls.valid && std::memcmp (&t, &heldControls.targets, sizeof (t)) == 0;

    if (holdsAsBefore || smoothersHold (t))
    {
        if (! holdsAsBefore)
            heldControls = { t, currentControls (t), true };

        computeFrames<true> (count, inputs, outputs, t, heldControls.controls);
    }
    else
    {
        heldControls.valid = false;
        computeFrames<false> (count, inputs, outputs, t, heldControls.controls);
    }

    framesSinceClear += (uint64_t) count;
}
