#pragma once

// A delay whose integer length changes without a click: out = (1 - v) x[n - d1] + v x[n - d0],
// the position v moving between 0 and 1 by a step per sample.

#include "DelayRing.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace engine
{

// Click-free integer delay change: crossfades from the tap at d1 to a new target at d0 (and
// back) at `step` per sample.

struct CrossfadingDelay
{
    float increment = 0.0f, position = 0.0f, d0 = 0.0f, d1 = 0.0f;

    void clear() noexcept { increment = position = d0 = d1 = 0.0f; }

    template <size_t Size>
    float read (const DelayRing<Size>& ring, uint32_t writeCounter, float target, float step, float limit) noexcept
    {
        const float v = position;
        float inc = increment;

        if (inc != 0.0f)
        {
            if (! (v > 0.0f && v < 1.0f))
                inc = 0.0f;
        }
        else if (v == 0.0f && target != d1)
            inc = step;
        else if (v == 1.0f && target != d0)
            inc = -step;

        const float next = std::min (1.0f, std::max (0.0f, v + inc));
        const float nextD1 = (v >= 1.0f && target != d0) ? target : d1;
        const float nextD0 = (v <= 0.0f && target != d1) ? target : d0;

        increment = inc;
        position = next;
        d0 = nextD0;
        d1 = nextD1;

        return (1.0f - next) * ring.read (writeCounter, tap (d1, limit))
             + next * ring.read (writeCounter, tap (d0, limit));
    }

    // True when no crossfade runs and none would start for this target: read() then leaves the
    // state as it is, so it stays so for as long as the target does.
    bool restsAt (float target) const noexcept
    {
        return increment == 0.0f && ((position == 0.0f && target == d1) || (position == 1.0f && target == d0));
    }

    // The two taps and the weight that a read at rest uses, to be taken once for a block.
    struct Rest
    {
        int newer = 0, older = 0;   // the taps of d1 and d0
        float weight = 0.0f;        // the position
    };

    Rest rest (float limit) const noexcept { return { tap (d1, limit), tap (d0, limit), position }; }

    // What read() returns while at rest. The position then stands at 0 or 1, so one tap has the
    // weight 0 and adds nothing to the other's sample: only that one is read.
    template <size_t Size>
    static float readAtRest (const DelayRing<Size>& ring, uint32_t writeCounter, const Rest& r) noexcept
    {
        if (r.weight == 0.0f)
            return ring.read (writeCounter, r.newer);

        if (r.weight == 1.0f)
            return ring.read (writeCounter, r.older);

        return (1.0f - r.weight) * ring.read (writeCounter, r.newer) + r.weight * ring.read (writeCounter, r.older);
    }

private:
    static int tap (float d, float limit) noexcept
    {
        if (! (d > 0.0f))
            return 0;
        return (int) std::min (d, limit);
    }
};

} // namespace engine
