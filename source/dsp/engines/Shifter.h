#pragma once

#include "EngineBase.h"
#include "source/dsp/kernels/StereoFilters.h"
#include "source/dsp/primitives/ControlSmoother.h"
#include "source/dsp/primitives/DelayRing.h"
#include "source/dsp/primitives/Lagrange5.h"
#include "source/dsp/primitives/NumericRules.h"
#include "source/dsp/primitives/OutputLowPass.h"
#include "source/dsp/primitives/Rates.h"
#include "source/dsp/primitives/RememberedValue.h"
#include "source/dsp/primitives/SwitchRamp.h"
#include "source/dsp/primitives/Transposer.h"

#include <array>
#include <cstdint>

// Stereo widener: a Haas signal (the left input delayed by a few milliseconds, with an optional
// share of the delayed right input and feedback) and a shift signal (the left input transposed
// by a fraction of a semitone, with an optional share of the right input transposed the other
// way) are placed in the stereo field by a four-source mixer, narrowed by a width control and
// blended with the dry input, then trimmed by -4 dB and low-passed at 22 kHz inside a
// click-free bypass ramp.
// What the output low-pass is fed, per channel (left in lane 0, right in lane 1):
// dry x input + haas x Haas signal + shift x shift signal. The mixer, the width, the mix and the
// -4 dB trim are linear in the two signals and the dry input, so they fold into these weights.
struct OutputWeights
{
    float dry = 0.0f;
    engine::stereo::Frame haas {}, shift {};
};

class shifterDSP : public EngineBase<shifterDSP>
{
public:
    static constexpr size_t lineSize = 131072;

    // Mixer sources, in declaration order.
    enum Source { leftDelay, leftShift, rightDelay, rightShift, sourceCount };

    void buildUserInterface (UI* ui) override;
    void instanceConstants (int rate) override;
    void instanceResetUserInterface() override;
    void instanceClear() override;
    void metadata (Meta* m) override;
    using dspFaust::compute;
    void compute (int count, float** inputs, float** outputs) override;

private:
    // The controls of one block, in the units the signal path uses.
    struct Targets
    {
        float bypass, leftShift, rightShift, leftDelay, rightDelay, haas, mix, feedbackGate, xTalkHaas,
              xTalkShift, feedback, feedbackXTalk, width, leftGain, rightGain;
        std::array<float, sourceCount> level, pan;
    };

    // One frame's smoothed controls and what follows from them.
    struct FrameControls
    {
        float feedback, feedbackXTalk, ramp, haas, xTalkHaas, xTalkShift;
        OutputWeights weights;
        engine::Lagrange5Read haasLeftRead, haasRightRead;
        double leftRatio, rightRatio;
    };

    Targets readTargets() noexcept;
    bool smoothersHold (const Targets& t) const noexcept;
    FrameControls advanceSmoothers (const Targets& t) noexcept;
    FrameControls currentControls (const Targets& t) const noexcept;

    // Frames from `start` on, with the controls advanced per frame or, when they hold, once.
    template <bool ControlsHold>
    void computeFrames (int count, float** inputs, float** outputs, const Targets& t, const FrameControls& holding) noexcept;

    // controls
    float bypass = 0.0f;
    float leftShiftAmount = 0.0f, rightShiftAmount = 0.0f;       // 0.02 semitone per unit
    float leftDelayMs = 0.0f, rightDelayMs = 0.0f;
    float haas = 0.0f, mix = 0.0f;
    float feedbackOn = 0.0f;
    float xTalkHaas = 0.0f, xTalkShift = 0.0f, feedback = 0.0f, feedbackXTalk = 0.0f, width = 0.0f;
    std::array<float, sourceCount> levels {}, pans {};
    float leftOutDb = 0.0f, rightOutDb = 0.0f;

    // constants
    float fs = 1.0f, pole = 0.0f, bypassStep = 0.0f;
    int maxHaasTap = 0;
    engine::OutputLowPassCoeffs lowPassCoeffs;

    // state
    using Line = engine::DelayRing<lineSize>;
    Line dryLeft, dryRight, haasLeft, haasRight;
    uint32_t writeCounter = 0;
    uint64_t framesSinceClear = 0;

    struct Smoothers
    {
        std::array<engine::ControlSmoother, sourceCount> level, pan;
        engine::ControlSmoother feedback, feedbackXTalk, leftDelay, rightDelay, haas, xTalkHaas,
                                xTalkShift, leftShift, rightShift, leftGain, rightGain, width, mix;
        // The delays' second stage, in double precision so that it settles exactly where the
        // first stands (a float one-pole stops a few 1e-5 short of its target).
        engine::BasicControlSmoother<double> leftDelayGlide, rightDelayGlide;
    };

    Smoothers smooth;

    // The controls of the last block that held, kept for as long as its targets are asked for.
    struct HeldControls
    {
        Targets targets {};
        FrameControls controls {};
        bool valid = false;
    };

    HeldControls heldControls;
    engine::RememberedValue<std::array<float, 2>, 2> busGains;   // LEFT and RIGHT as gains
    float bypassRamp = 0.0f;
    float previousHaas = 0.0f;
    double leftShiftPhase = 0.0, rightShiftPhase = 0.0;
    // Both channels in the lanes of one vector: each lane does what the float filter does.
    engine::stereo::OutputLowPass lowPass;
};

namespace shifter
{
// The output weights for the smoothed levels and pans (as right-bus shares, 0..1), bus gains,
// width and mix (as fractions). The left bus takes each source's level x (1 - pan), the right
// bus its level x pan; L' = L + R - wd R, R' = L + R - wd L; y = (1 - m) dry + m x wet; -4 dB.
OutputWeights outputWeights (const std::array<float, shifterDSP::sourceCount>& level,
                             const std::array<float, shifterDSP::sourceCount>& pan,
                             float leftGain, float rightGain, float width, float mix) noexcept;
} // namespace shifter
