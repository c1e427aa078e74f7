#pragma once

#include <algorithm>

namespace engine
{

// Switches (an engine's bypass, its sections, a dry add) move linearly over 10 ms at every rate:
// 100 / fs per sample.
constexpr float kSwitchRampPerSecond = 100.0f;

inline float switchRampStep (float fs) { return kSwitchRampPerSecond / fs; }

// Moves r towards target by at most step; lands exactly on target when within one step.
inline float rampTowards (float r, float target, float step) noexcept
{
    if (r + step < target)
        return r + step;

    return std::max (r - step, target);
}

// True when the ramp stands still at its target.
inline bool rampHolds (float r, float target, float step) noexcept
{
    return rampTowards (r, target, step) == r;
}

} // namespace engine
