#pragma once

// The eight lines of a delay network in the lanes of one eight-lane type. The baseline build
// carries them in two SSE2 vectors (LanePair); the AVX2 kernels, compiled apart with AVX2
// enabled (VectorUnit.h), in one AVX vector (avx2::Lanes8). Both hold the eight floats in line
// order in 32 bytes, so a state made only of them has the same bytes in either form, and each
// lane performs the scalar code's operations in the same order, in single precision.
//
// Besides its arithmetic, each type offers through LaneTraits: loading and storing eight floats,
// the Hadamard mix of the eight lines, and what the Lagrange reads need.

#include "Lanes.h"
#include "source/dsp/primitives/DelayRing.h"

#include <cstring>
#include <type_traits>

namespace engine
{
constexpr int lineLaneCount = 8;

// The six taps of a Lagrange read of eight rings, fetched four lanes at a time and joined into
// the eight-lane type V (LaneTraits<V>::join).
template <typename V, size_t Size>
std::array<V, 6> lagrangeTapsByHalves (const int* first, const DelayRing<Size>* const* rings, uint32_t writeCounter,
                                       int maxTap) noexcept
{
    using Half = LaneTraits<Lanes>;
    const auto low = Half::lagrangeTaps (first, rings, writeCounter, maxTap);
    const auto high = Half::lagrangeTaps (first + laneCount, rings + laneCount, writeCounter, maxTap);

    std::array<V, 6> taps;
    for (size_t k = 0; k < taps.size(); ++k)
        taps[k] = LaneTraits<V>::join (low[k], high[k]);

    return taps;
}

//==============================================================================
// Lines 0..3 in `low`, 4..7 in `high`.
struct LanePair
{
    Lanes low {}, high {};

    float operator[] (int lane) const noexcept { return lane < laneCount ? low[lane] : high[lane - laneCount]; }

    LanePair& operator+= (LanePair other) noexcept
    {
        low += other.low;
        high += other.high;
        return *this;
    }
};

struct IntLanePair
{
    IntLanes low {}, high {};

    int operator[] (int lane) const noexcept { return lane < laneCount ? low[lane] : high[lane - laneCount]; }
};

#define NIMBRA_LANE_PAIR_OPERATOR(op)                                                                                \
    inline LanePair operator op (LanePair a, LanePair b) noexcept { return { a.low op b.low, a.high op b.high }; }   \
    inline LanePair operator op (LanePair a, float b) noexcept { return { a.low op b, a.high op b }; }               \
    inline LanePair operator op (float a, LanePair b) noexcept { return { a op b.low, a op b.high }; }

NIMBRA_LANE_PAIR_OPERATOR (+)
NIMBRA_LANE_PAIR_OPERATOR (-)
NIMBRA_LANE_PAIR_OPERATOR (*)
NIMBRA_LANE_PAIR_OPERATOR (/)
#undef NIMBRA_LANE_PAIR_OPERATOR

#define NIMBRA_LANE_PAIR_COMPARISON(op)                                                                                  \
    inline IntLanePair operator op (LanePair a, LanePair b) noexcept { return { a.low op b.low, a.high op b.high }; }     \
    inline IntLanePair operator op (LanePair a, float b) noexcept { return { a.low op b, a.high op b }; }

NIMBRA_LANE_PAIR_COMPARISON (==)
NIMBRA_LANE_PAIR_COMPARISON (<)
NIMBRA_LANE_PAIR_COMPARISON (>)
#undef NIMBRA_LANE_PAIR_COMPARISON

template <>
struct LaneTraits<LanePair>
{
    using Int = IntLanePair;
    using Half = LaneTraits<Lanes>;
    static constexpr int count = lineLaneCount;

    static LanePair load (const float* p) noexcept { return { loadLanes (p), loadLanes (p + laneCount) }; }

    static void store (float* p, LanePair v) noexcept
    {
        storeLanes (p, v.low);
        storeLanes (p + laneCount, v.high);
    }

    static LanePair select (Int mask, LanePair a, LanePair b) noexcept
    {
        return { Half::select (mask.low, a.low, b.low), Half::select (mask.high, a.high, b.high) };
    }

    static Int truncate (LanePair v) noexcept { return { Half::truncate (v.low), Half::truncate (v.high) }; }
    static LanePair toFloat (Int v) noexcept { return { Half::toFloat (v.low), Half::toFloat (v.high) }; }

    static void hadamard (LanePair& v) noexcept { hadamard8 (v.low, v.high); }

    static LanePair join (Lanes low, Lanes high) noexcept { return { low, high }; }

    template <int used = count, size_t Size>
    static std::array<LanePair, 6> lagrangeTaps (const int* first, const DelayRing<Size>* const* rings, uint32_t writeCounter,
                                                 int maxTap) noexcept
    {
        static_assert (used == count, "every line is read");
        return lagrangeTapsByHalves<LanePair> (first, rings, writeCounter, maxTap);
    }
};

//==============================================================================
#ifdef __AVX2__
namespace avx2
{
// One AVX vector; only the translation units compiled with AVX2 see it.
using Lanes8 = float __attribute__ ((vector_size (32)));
using IntLanes8 = int __attribute__ ((vector_size (32)));
} // namespace avx2

template <>
struct LaneTraits<avx2::Lanes8>
{
    using V = avx2::Lanes8;
    using Int = avx2::IntLanes8;
    static constexpr int count = lineLaneCount;

    static V load (const float* p) noexcept
    {
        V v;
        std::memcpy (&v, p, sizeof (v));
        return v;
    }

    static void store (float* p, V v) noexcept { std::memcpy (p, &v, sizeof (v)); }

    static V select (Int mask, V a, V b) noexcept { return mask ? a : b; }
    static Int truncate (V v) noexcept { return __builtin_convertvector (v, Int); }
    static V toFloat (Int v) noexcept { return __builtin_convertvector (v, V); }

    // hadamard8 (Lanes.h) on the eight lanes of one vector: spans 1 and 2 within each half,
    // then span 4 across them, the same additions and subtractions in the same order.
    static void hadamard (V& v) noexcept
    {
        v = __builtin_shufflevector (v, v, 0, 0, 2, 2, 4, 4, 6, 6)
          + __builtin_shufflevector (v, v, 1, 1, 3, 3, 5, 5, 7, 7) * V { 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f };
        v = __builtin_shufflevector (v, v, 0, 1, 0, 1, 4, 5, 4, 5)
          + __builtin_shufflevector (v, v, 2, 3, 2, 3, 6, 7, 6, 7) * V { 1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, -1.0f, -1.0f };
        v = __builtin_shufflevector (v, v, 0, 1, 2, 3, 0, 1, 2, 3)
          + __builtin_shufflevector (v, v, 4, 5, 6, 7, 4, 5, 6, 7) * V { 1.0f, 1.0f, 1.0f, 1.0f, -1.0f, -1.0f, -1.0f, -1.0f };
    }

    static V join (Lanes low, Lanes high) noexcept { return __builtin_shufflevector (low, high, 0, 1, 2, 3, 4, 5, 6, 7); }

    template <int used = count, size_t Size>
    static std::array<V, 6> lagrangeTaps (const int* first, const DelayRing<Size>* const* rings, uint32_t writeCounter,
                                          int maxTap) noexcept
    {
        static_assert (used == count, "every line is read");
        return lagrangeTapsByHalves<V> (first, rings, writeCounter, maxTap);
    }
};

namespace avx2
{
// Runs `run` on a state made only of eight-lane values, carried in AVX vectors for the call: both
// forms have the same bytes, so the state is copied in and back out.
template <template <typename> class State, typename Run>
void inAvxVectors (State<LanePair>& state, Run&& run) noexcept
{
    State<Lanes8> vectors;
    static_assert (sizeof (vectors) == sizeof (state), "both carry the same bytes");
    static_assert (std::is_trivially_copyable_v<State<Lanes8>> && std::is_trivially_copyable_v<State<LanePair>>);

    std::memcpy (static_cast<void*> (&vectors), &state, sizeof (vectors));
    run (vectors);
    std::memcpy (static_cast<void*> (&state), &vectors, sizeof (vectors));
}
} // namespace avx2
#endif
} // namespace engine
