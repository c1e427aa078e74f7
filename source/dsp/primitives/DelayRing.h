#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace engine
{

// Delay rings: power-of-two sizes, indexed by an unsigned write counter that wraps freely, so
// no index can become negative however long the engine runs.

template <size_t Size>
struct DelayRing
{
    static_assert ((Size & (Size - 1)) == 0, "ring sizes are powers of two");
    static constexpr uint32_t mask = (uint32_t) Size - 1;

    std::array<float, Size> data {};

    void clear() noexcept { std::fill (data.begin(), data.end(), 0.0f); }

    // Zeroes what the last `count` writes before `writeCounter` stored (the whole ring once count
    // reaches its size). After a clear only those entries can be non-zero, so clearing them is a
    // full clear that costs no more than what was written since.
    void clearRecent (uint32_t writeCounter, uint64_t count) noexcept
    {
        const size_t n = (size_t) std::min<uint64_t> (count, Size);
        const size_t start = (size_t) ((writeCounter - (uint32_t) n) & mask);
        const size_t firstSpan = std::min (n, Size - start);

        std::fill_n (data.begin() + (std::ptrdiff_t) start, firstSpan, 0.0f);
        std::fill_n (data.begin(), n - firstSpan, 0.0f);
    }

    void write (uint32_t writeCounter, float value) noexcept { data[writeCounter & mask] = value; }

    // write (writeCounter + i, in[i]) for i = 0..n-1, n at most the ring's size, in two copies.
    void writeBlock (uint32_t writeCounter, const float* in, size_t n) noexcept
    {
        const size_t start = (size_t) (writeCounter & mask);
        const size_t beforeEnd = std::min (n, Size - start);
        std::copy_n (in, beforeEnd, data.begin() + (std::ptrdiff_t) start);
        std::copy_n (in + beforeEnd, n - beforeEnd, data.begin());
    }

    // out[i] = read (writeCounter + i, delay) for i = 0..n-1, n at most the ring's size.
    void readBlock (uint32_t writeCounter, int delay, float* out, size_t n) const noexcept
    {
        const size_t start = (size_t) ((writeCounter - (uint32_t) delay) & mask);
        const size_t beforeEnd = std::min (n, Size - start);
        std::copy_n (data.begin() + (std::ptrdiff_t) start, beforeEnd, out);
        std::copy_n (data.begin(), n - beforeEnd, out + beforeEnd);
    }

    // The sample written `delay` samples before the current write (0: the current one).
    float read (uint32_t writeCounter, int delay) const noexcept
    {
        return data[(writeCounter - (uint32_t) delay) & mask];
    }

    // Linear interpolation at a fractional delay, each tap clamped to 0..maxTap.
    float readLinear (uint32_t writeCounter, double delay, int maxTap) const noexcept
    {
        if (! (delay >= 0.0))
            delay = 0.0;
        delay = std::min (delay, (double) maxTap);

        const int n = (int) delay;
        const float f = (float) (delay - n);
        const float a = read (writeCounter, std::min (n, maxTap));
        const float b = read (writeCounter, std::min (n + 1, maxTap));
        return (1.0f - f) * a + f * b;
    }

    // readLinear where the caller knows that 0 <= delay and delay + 1 stay within the tap limit:
    // the same result without the clamps.
    float readLinearWithin (uint32_t writeCounter, double delay) const noexcept
    {
        const int n = (int) delay;
        const float f = (float) (delay - n);
        return (1.0f - f) * read (writeCounter, n) + f * read (writeCounter, n + 1);
    }

    // Fifth-order Lagrange interpolation at delay d (see Lagrange5Read).
    float readLagrange5 (uint32_t writeCounter, float d, int maxTap) const noexcept;
};

} // namespace engine

// DelayRing::readLagrange5 is defined beside the Lagrange read that it makes.
#include "Lagrange5.h"
