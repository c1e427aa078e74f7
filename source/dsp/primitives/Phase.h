#pragma once

#include <algorithm>
#include <cmath>

namespace engine
{

// Oscillator phases are kept in double precision, so slow rates neither stall nor drift.

inline double wrapPhase (double phase) noexcept
{
    return phase - std::floor (phase);
}

// phase <- frac(phase + increment)
inline double advancePhase (double phase, double increment) noexcept
{
    const double sum = phase + increment;

    // A phase in 0..1 moved by less than a cycle: floor(sum) is 0 or 1, and sum - 1 is exact,
    // so these give what wrapPhase gives, without the call to floor.
    if (sum > 0.0 && sum < 1.0)
        return sum;

    if (sum >= 1.0 && sum < 2.0)
        return sum - 1.0;

    const double next = wrapPhase (sum);
    return std::isfinite (next) ? next : 0.0;
}

// How many frames, this one (at `phase`) included, come before the phase wraps, stepping by
// `increment` (either way); at most `limit`.
inline int framesBeforeWrap (double phase, double increment, int limit) noexcept
{
    double frames = (double) limit;

    if (increment > 0.0)
        frames = std::ceil ((1.0 - phase) / increment);
    else if (increment < 0.0)
        frames = std::floor (phase / -increment) + 1.0;

    return frames < (double) limit ? std::max (1, (int) frames) : limit;
}

} // namespace engine
