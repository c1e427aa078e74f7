#pragma once

#include <cmath>
#include <limits>

namespace engine
{

// Control smoothing: y <- p y + (1 - p) target with p = 1 - 44.1 / fs (about 22.7 ms).

inline float smootherPole (float fs) { return 1.0f - 44.1f / fs; }

// One step of y <- p y + (1 - p) target that reaches the target. Where float resolution stalls
// the recursion short of it (by about 2.6e-4 of a value of 2 at 192 kHz, where the steps are
// smallest; by far more under a pole closer to 1) it lands on the target, and once there it
// stays: a settled control is exactly the value that was asked for, at every rate. (A step taken
// from the target itself may round an ulp away from it; without the stay the value would then
// swing between the two for ever and never settle.) The recursion is monotone, so it always ends
// in such a stall rather than a cycle; towards 0, where it would shrink through the subnormal
// numbers first, it lands when it reaches them.
template <typename Value>
inline Value landingStep (Value value, Value target, Value pole) noexcept
{
    if (value == target)
        return value;

    const Value next = pole * value + (1 - pole) * target;
    const bool stalled = next == value || std::abs (next - target) < std::numeric_limits<Value>::min();
    return stalled ? target : next;
}

template <typename Value>
struct BasicControlSmoother
{
    Value value = 0;

    void clear() noexcept { value = 0; }

    Value process (Value target, Value pole) noexcept
    {
        value = landingStep (value, target, pole);
        return value;
    }

    // True when a step towards `target` would leave the value exactly where it is, which happens
    // on the target alone, and always there. The value then stays put for as long as the target
    // does: a block whose smoothers all hold can compute what depends on them once instead of
    // once per sample.
    bool holds (Value target) const noexcept { return value == target; }
};

// Controls are smoothed in single precision, like the signal.
using ControlSmoother = BasicControlSmoother<float>;

} // namespace engine
