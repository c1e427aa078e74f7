#pragma once

// Four independent signals in the lanes of one SSE2 vector: both channels of a stereo engine, or
// four of the eight lines of a delay network. Every lane performs the operations of the scalar
// code in the same order and in single precision, so each signal comes out the same to the last
// bit; the lanes only share the instructions.

#include "source/dsp/primitives/DelayRing.h"
#include "source/dsp/primitives/Lagrange5.h"

#include <array>
#include <cstring>
#include <limits>

namespace engine
{
// A four-lane float vector of the compiler (SSE2 on x86-64); arithmetic works lane by lane.
using Lanes = float __attribute__ ((vector_size (16)));
using IntLanes = int __attribute__ ((vector_size (16)));

constexpr int laneCount = 4;

inline Lanes loadLanes (const float* p) noexcept
{
    Lanes v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline void storeLanes (float* p, Lanes v) noexcept { std::memcpy (p, &v, sizeof (v)); }

// In place: z <- H z for the eight values low (0..3) and high (4..7), with H(k, j) = +1 when
// k AND j has an even number of set bits and -1 otherwise (the Sylvester-ordered Hadamard
// matrix, unnormalised). The butterflies run in the scalar order, spans 1, 2, then 4; a - b is
// a + (-b) in IEEE arithmetic, so the signed sums below are the same to the bit.
inline void hadamard8 (Lanes& low, Lanes& high) noexcept
{
    const auto span1 = [] (Lanes v)
    {
        return __builtin_shufflevector (v, v, 0, 0, 2, 2) + __builtin_shufflevector (v, v, 1, 1, 3, 3) * Lanes { 1.0f, -1.0f, 1.0f, -1.0f };
    };
    const auto span2 = [] (Lanes v)
    {
        return __builtin_shufflevector (v, v, 0, 1, 0, 1) + __builtin_shufflevector (v, v, 2, 3, 2, 3) * Lanes { 1.0f, 1.0f, -1.0f, -1.0f };
    };

    const Lanes a = span2 (span1 (low));
    const Lanes b = span2 (span1 (high));
    low = a + b;
    high = a - b;
}

// What lane code needs of a vector type beyond its arithmetic: the lane count, a choice per lane,
// truncation to integers and back, and the six taps of a Lagrange read of each lane's ring.
// Specialised for Lanes here and for the eight-lane types in Lanes8.h.
template <typename V>
struct LaneTraits;

template <>
struct LaneTraits<Lanes>
{
    using Int = IntLanes;
    static constexpr int count = laneCount;

    static Lanes select (Int mask, Lanes a, Lanes b) noexcept { return mask ? a : b; }
    static Int truncate (Lanes v) noexcept { return __builtin_convertvector (v, Int); }
    static Lanes toFloat (Int v) noexcept { return __builtin_convertvector (v, Lanes); }

    // The six taps of a Lagrange read of each lane's ring, tap 0 of lane i at delay first[i]
    // (clamped to 0..maxTap); lanes from `used` on are left at zero.
    template <int used = laneCount, size_t Size>
    static std::array<Lanes, 6> lagrangeTaps (const int* first, const DelayRing<Size>* const* rings, uint32_t writeCounter,
                                              int maxTap) noexcept
    {
        // Where every lane's taps are unclamped and lie before its ring's end, each lane loads its
        // eight samples from the oldest tap on as two vectors, and a transpose turns them into
        // one vector per tap.
        std::array<const float*, laneCount> oldest {};
        bool contiguous = true;

        for (int lane = 0; lane < used; ++lane)
        {
            const int n = first[lane];
            const size_t index = (size_t) ((writeCounter - (uint32_t) n - 5u) & DelayRing<Size>::mask);
            contiguous = contiguous && n >= 0 && n + 5 <= maxTap && index + 8 <= Size;
            oldest[(size_t) lane] = rings[lane]->data.data() + index;
        }

        if (contiguous)
        {
            std::array<Lanes, laneCount> older {}, newer {};   // taps 5..2 and taps 1, 0 of each lane
            for (int lane = 0; lane < used; ++lane)
            {
                older[(size_t) lane] = loadLanes (oldest[(size_t) lane]);
                newer[(size_t) lane] = loadLanes (oldest[(size_t) lane] + 4);
            }

            const auto olderT = transpose (older);
            const auto newerT = transpose (newer);
            return { newerT[1], newerT[0], olderT[3], olderT[2], olderT[1], olderT[0] };
        }

        std::array<Lanes, 6> taps {};

        for (int lane = 0; lane < used; ++lane)
        {
            const int n = first[lane];

            for (int k = 0; k < 6; ++k)
                taps[(size_t) k][lane] = rings[lane]->read (writeCounter, std::min (std::max (n + k, 0), maxTap));
        }

        return taps;
    }

private:
    // Rows to columns: result[j][i] = rows[i][j].
    static std::array<Lanes, laneCount> transpose (const std::array<Lanes, laneCount>& rows) noexcept
    {
        const Lanes a = __builtin_shufflevector (rows[0], rows[1], 0, 4, 1, 5);
        const Lanes b = __builtin_shufflevector (rows[2], rows[3], 0, 4, 1, 5);
        const Lanes c = __builtin_shufflevector (rows[0], rows[1], 2, 6, 3, 7);
        const Lanes d = __builtin_shufflevector (rows[2], rows[3], 2, 6, 3, 7);
        return { __builtin_shufflevector (a, b, 0, 1, 4, 5), __builtin_shufflevector (a, b, 2, 3, 6, 7),
                 __builtin_shufflevector (c, d, 0, 1, 4, 5), __builtin_shufflevector (c, d, 2, 3, 6, 7) };
    }
};

// Fifth-order Lagrange reads of several rings at once, each at its own delay: the weights are
// computed in the lanes with the scalar formulas (Lagrange5Read), the taps fetched per lane.
// engine::landingStep in every lane: one step of y <- p y + (1 - p) target that lands on the
// target where float resolution would stall it short, and then stays.
template <typename L>
inline L landingStepLanes (L value, L target, float pole) noexcept
{
    using Traits = LaneTraits<L>;
    constexpr float smallest = std::numeric_limits<float>::min();

    const L next = pole * value + (1.0f - pole) * target;
    L step = Traits::select (next == value, target, next);
    step = Traits::select (next - target < smallest, Traits::select (target - next < smallest, target, step), step);
    return Traits::select (value == target, value, step);
}

template <typename V>
struct BasicLagrange5Lanes
{
    using Traits = LaneTraits<V>;
    static constexpr int count = Traits::count;

    std::array<int, (size_t) count> first {};   // the delay of each lane's tap 0, before clamping
    std::array<V, 6> weights {};

    void set (V d, int maxTap) noexcept
    {
        // Beyond these bounds every tap clamps to the same sample, so the result is unchanged.
        const V zero {};
        const V lower = zero - 8.0f;
        const V upper = zero + ((float) maxTap + 8.0f);
        d = Traits::select (d == d, d, zero);
        d = Traits::select (d > lower, d, lower);
        d = Traits::select (d < upper, d, upper);

        const V shifted = d - 1.999995f;
        const auto n = Traits::truncate (shifted);
        const V truncated = Traits::toFloat (n);
        // floor from the truncation: one less where truncation rounded up (negative fractions)
        const V floored = truncated - Traits::select (shifted < truncated, zero + 1.0f, zero);
        const V t = d - floored;

        for (int lane = 0; lane < count; ++lane)
            first[(size_t) lane] = n[lane];

        lagrange5Weights (t, weights.data());
    }

    // rings[lane] is read at the lane's delay behind the write counter; lanes from `used` on
    // are left at zero.
    template <int used = count, size_t Size>
    V read (const DelayRing<Size>* const* rings, uint32_t writeCounter, int maxTap) const noexcept
    {
        const auto taps = Traits::template lagrangeTaps<used> (first.data(), rings, writeCounter, maxTap);

        V sum {};
        for (size_t k = 0; k < 6; ++k)
            sum += weights[k] * taps[k];

        return sum;
    }
};

using Lagrange5Lanes = BasicLagrange5Lanes<Lanes>;
} // namespace engine
