#pragma once

// Fifth-order Lagrange interpolation between six samples at the nodes 0..5:
// y(t) = sum_k x_k prod_{j != k} (t - j) / (k - j).

#include "DelayRing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace engine
{

// Lagrange basis polynomials at t for the nodes 0..5, for a float or for the lanes of a vector.
template <typename Sample>
inline void lagrange5Weights (Sample t, Sample* weights) noexcept
{
    const Sample d0 = t, d1 = t - 1.0f, d2 = t - 2.0f, d3 = t - 3.0f, d4 = t - 4.0f, d5 = t - 5.0f;
    weights[0] = d1 * d2 * d3 * d4 * d5 / -120.0f;
    weights[1] = d0 * d2 * d3 * d4 * d5 / 24.0f;
    weights[2] = d0 * d1 * d3 * d4 * d5 / -12.0f;
    weights[3] = d0 * d1 * d2 * d4 * d5 / 12.0f;
    weights[4] = d0 * d1 * d2 * d3 * d5 / -24.0f;
    weights[5] = d0 * d1 * d2 * d3 * d4 / 120.0f;
}

// A fifth-order Lagrange read at delay d, prepared apart from the ring so that a delay that holds
// for a block costs its taps and weights once. n = trunc(d - 1.999995) and the fraction comes
// from floor(d - 1.999995), so from 2 samples on the read lands exactly at d and below that one
// sample later. Taps are clamped to 0..maxTap.
struct Lagrange5Read
{
    std::array<int, 6> taps {};        // delays behind the write position
    std::array<float, 6> weights {};
    // The delay of tap 0 when no tap needed clamping (-1 otherwise): the six taps are then the
    // six samples that end there.
    int unclampedFirst = -1;

    void set (float d, int maxTap) noexcept
    {
        // Beyond these bounds every tap clamps to the same sample, so the result is unchanged.
        if (! (d == d))
            d = 0.0f;
        d = std::min (std::max (d, -8.0f), (float) maxTap + 8.0f);

        const float shifted = d - 1.999995f;
        const int n = (int) shifted;
        const float t = d - std::floor (shifted);

        for (int k = 0; k < 6; ++k)
            taps[(size_t) k] = std::min (std::max (n + k, 0), maxTap);

        unclampedFirst = n >= 0 && n + 5 <= maxTap ? n : -1;
        lagrange5Weights (t, weights.data());
    }

    template <size_t Size>
    float read (const DelayRing<Size>& ring, uint32_t writeCounter) const noexcept
    {
        float sum = 0.0f;

        if (unclampedFirst >= 0)
        {
            // Tap k sits k samples before tap 0; where they do not wrap round the ring's end
            // they are read straight from memory, oldest first.
            const size_t oldest = (size_t) ((writeCounter - (uint32_t) unclampedFirst - 5u) & DelayRing<Size>::mask);

            if (oldest + 5 < Size)
            {
                const float* p = ring.data.data() + oldest + 5;
                for (size_t k = 0; k < 6; ++k)
                    sum += weights[k] * p[-(std::ptrdiff_t) k];

                return sum;
            }
        }

        for (size_t k = 0; k < 6; ++k)
            sum += weights[k] * ring.read (writeCounter, taps[k]);

        return sum;
    }

    // What read gives at each of `frames` consecutive write positions from firstCounter on, into
    // out. Tap k of consecutive frames is consecutive samples, so the frames are summed tap by
    // tap, in read's order, along plain runs of the ring that the compiler turns into vector
    // code. The ring must hold every frame's samples already.
    template <size_t Size>
    void readFrames (const DelayRing<Size>& ring, uint32_t firstCounter, int frames, float* out) const noexcept
    {
        std::fill_n (out, frames, 0.0f);

        for (size_t k = 0; k < 6; ++k)
        {
            const float weight = weights[k];
            size_t index = (size_t) ((firstCounter - (uint32_t) taps[k]) & DelayRing<Size>::mask);

            for (int done = 0; done < frames; index = 0)
            {
                const int run = (int) std::min ((size_t) (frames - done), Size - index);
                const float* source = ring.data.data() + index;
                float* target = out + done;

                for (int j = 0; j < run; ++j)
                    target[j] += weight * source[j];

                done += run;
            }
        }
    }
};

template <size_t Size>
inline float DelayRing<Size>::readLagrange5 (uint32_t writeCounter, float d, int maxTap) const noexcept
{
    Lagrange5Read lagrange;
    lagrange.set (d, maxTap);
    return lagrange.read (*this, writeCounter);
}

} // namespace engine
