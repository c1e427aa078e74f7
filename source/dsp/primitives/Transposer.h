#pragma once

#include "DelayRing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace engine
{

// Delay-line transposer: a read position that slides through a 1024-sample window at
// (1 - ratio) samples per sample, crossfaded over 10 samples with a second read one window
// further back. A ratio above 1 raises the pitch.

constexpr double kTransposerWindow = 1024.0;
constexpr double kTransposerCrossfade = 10.0;
constexpr int kTransposerMaxTap = 65537;

// X <- fmod(X + 1 - ratio + 1024, 1024)
inline double advanceTransposer (double phase, double ratio) noexcept
{
    // The step 1 - ratio does not depend on the phase, so each sample waits for one addition
    // to the previous phase, not three. Within one window either side the phase then stays,
    // gains a window or loses one: the remainder of the formula without fmod's division loop.
    const double sum = phase + (1.0 - ratio);

    if (sum >= 0.0 && sum < kTransposerWindow)
        return sum;

    // A sum a hair below 0 gains a window that rounds to 1024, which is 0 again.
    if (sum < 0.0 && sum >= -kTransposerWindow)
        return sum + kTransposerWindow < kTransposerWindow ? sum + kTransposerWindow : 0.0;

    if (sum >= kTransposerWindow && sum < 2.0 * kTransposerWindow)
        return sum - kTransposerWindow;

    double next = std::fmod (sum + kTransposerWindow, kTransposerWindow);

    if (next < 0.0)
        next += kTransposerWindow;

    return std::isfinite (next) ? next : 0.0;
}

// The weight of the near read: min(1, X / 10).
inline float transposerWeight (double phase) noexcept
{
    return (float) std::min (1.0, phase / kTransposerCrossfade);
}

template <size_t Size>
inline float transposerRead (const DelayRing<Size>& ring, uint32_t writeCounter, double position, float weight) noexcept
{
    return weight * ring.readLinear (writeCounter, position, kTransposerMaxTap)
         + (1.0f - weight) * ring.readLinear (writeCounter, position + kTransposerWindow, kTransposerMaxTap);
}

// What transposerRead gives for a read at the transposer's own phase, which advanceTransposer
// keeps within 0..1024: both reads then lie within 0..2048 samples, where no tap clamps, so the
// clamping is left out. The ring must hold more than 2049 samples.
template <size_t Size>
inline float transposerReadAtPhase (const DelayRing<Size>& ring, uint32_t writeCounter, double phase, float weight) noexcept
{
    static_assert (Size > 2 * (size_t) kTransposerWindow + 1, "both reads of a window fit in the ring");

    return weight * ring.readLinearWithin (writeCounter, phase)
         + (1.0f - weight) * ring.readLinearWithin (writeCounter, phase + kTransposerWindow);
}

} // namespace engine
