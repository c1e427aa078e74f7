#pragma once

// The limiter's kernel: limiter.cpp compiles it for the baseline SSE2, LimiterAvx2.cpp once more
// with AVX2 enabled, where the same operations take fewer instructions (three-operand forms).

#include "limiter.h"

#include <algorithm>
#include <emmintrin.h>
#include <xmmintrin.h>

// Lane 0 is the left limiter's state, lane 1 the right one's (alone, the right lane runs on
// silence and is thrown away), so a pair gives each channel what it gives alone, to the bit. The
// hold counter runs as a float: it never passes the hold length (at most 19200), so it counts
// exactly.
//
// Only the envelopes need one sample after the other. A block goes through in chunks: the
// chunk's input into the rings, the envelopes' gains, then the delayed samples times their gains,
// held to the ceiling, four at a time. Every sample sees the operations it saw one at a time.
template <bool pair>
inline void limiterDSP::computeFrames (limiterDSP& left, limiterDSP& right, int count, const float* inLeft, float* outLeft,
                                const float* inRight, float* outRight) noexcept
{
    __m128 heldPeak = _mm_setr_ps (left.heldPeak, pair ? right.heldPeak : 0.0f, 0.0f, 0.0f);
    __m128 holdCounter = _mm_setr_ps ((float) left.holdCounter, pair ? (float) right.holdCounter : 0.0f, 0.0f, 0.0f);
    __m128 envelope1 = _mm_setr_ps (left.envelope1, pair ? right.envelope1 : 0.0f, 0.0f, 0.0f);
    __m128 envelope2 = _mm_setr_ps (left.envelope2, pair ? right.envelope2 : 0.0f, 0.0f, 0.0f);

    const __m128 signBit = _mm_set1_ps (-0.0f);
    const __m128 hold = _mm_set1_ps (left.holdSamples);
    const __m128 attack = _mm_set1_ps (left.attackPole), attackComplement = _mm_set1_ps (1.0f - left.attackPole);
    const __m128 release = _mm_set1_ps (left.releasePole), releaseComplement = _mm_set1_ps (1.0f - left.releasePole);
    const __m128 one = _mm_set1_ps (1.0f), ceilingGain = _mm_set1_ps (ceiling), smallest = _mm_set1_ps (1.1920929e-7f);
    const __m128 negativeCeiling = _mm_set1_ps (-ceiling);
    const int lookAhead = left.lookAhead;

    // A chunk's writes must leave what its reads still need: chunk + look-ahead <= ring size.
    constexpr int chunkFrames = 128;
    static_assert (chunkFrames + 384 <= ringSize, "the longest look-ahead and a chunk fit in the ring");

    alignas (16) float gains[2 * chunkFrames];      // left and right gain of each frame, in turn
    alignas (16) float delayed[2][chunkFrames];

    for (int start = 0; start < count; start += chunkFrames)
    {
        const int n = std::min (chunkFrames, count - start);
        const float* chunkLeft = inLeft + start;
        const float* chunkRight = pair ? inRight + start : nullptr;

        left.ring.writeBlock (left.writeCounter, chunkLeft, (size_t) n);
        left.ring.readBlock (left.writeCounter, lookAhead, delayed[0], (size_t) n);

        if (pair)
        {
            right.ring.writeBlock (right.writeCounter, chunkRight, (size_t) n);
            right.ring.readBlock (right.writeCounter, lookAhead, delayed[1], (size_t) n);
        }

        auto step = [&] (__m128 frame, int f)
        {
            const __m128 magnitude = _mm_andnot_ps (signBit, frame);

            // A new peak, or the end of the hold, takes the current magnitude and restarts the hold.
            const __m128 restart = _mm_or_ps (_mm_cmple_ps (heldPeak, magnitude), _mm_cmple_ps (hold, holdCounter));
            heldPeak = _mm_or_ps (_mm_and_ps (restart, magnitude), _mm_andnot_ps (restart, heldPeak));
            holdCounter = _mm_andnot_ps (restart, _mm_add_ps (holdCounter, one));

            envelope1 = _mm_add_ps (_mm_mul_ps (attackComplement, heldPeak), _mm_mul_ps (attack, envelope1));
            const __m128 e1 = _mm_andnot_ps (signBit, envelope1);
            // Operands in the order that makes the vector max pick what std::max (e1, ...) picks.
            envelope2 = _mm_max_ps (_mm_add_ps (_mm_mul_ps (release, envelope2), _mm_mul_ps (releaseComplement, e1)), e1);

            const __m128 gain = _mm_min_ps (_mm_div_ps (ceilingGain, _mm_max_ps (envelope2, smallest)), one);
            _mm_storel_pi (reinterpret_cast<__m64*> (gains + 2 * f), gain);
        };

        int f = 0;

        // Four frames' samples at a time, paired into the lanes of each frame.
        for (; f + 4 <= n; f += 4)
        {
            const __m128 l = _mm_loadu_ps (chunkLeft + f);
            const __m128 r = pair ? _mm_loadu_ps (chunkRight + f) : _mm_setzero_ps();
            const __m128 low = _mm_unpacklo_ps (l, r), high = _mm_unpackhi_ps (l, r);
            step (low, f);
            step (_mm_movehl_ps (low, low), f + 1);
            step (high, f + 2);
            step (_mm_movehl_ps (high, high), f + 3);
        }

        for (; f < n; ++f)
            step (_mm_setr_ps (chunkLeft[f], pair ? chunkRight[f] : 0.0f, 0.0f, 0.0f), f);

        // The delayed samples times their gains, held to the ceiling: four frames at a time,
        // their gains taken apart into a left and a right vector, then the rest one by one.
        float* chunkOut[2] { outLeft + start, pair ? outRight + start : nullptr };
        int i = 0;

        for (; i + 4 <= n; i += 4)
        {
            const __m128 first = _mm_load_ps (gains + 2 * i), second = _mm_load_ps (gains + 2 * i + 4);
            const __m128 channelGains[2] { _mm_shuffle_ps (first, second, _MM_SHUFFLE (2, 0, 2, 0)),
                                           _mm_shuffle_ps (first, second, _MM_SHUFFLE (3, 1, 3, 1)) };

            for (int c = 0; c < (pair ? 2 : 1); ++c)
            {
                const __m128 product = _mm_mul_ps (channelGains[c], _mm_load_ps (delayed[c] + i));
                _mm_storeu_ps (chunkOut[c] + i, _mm_min_ps (ceilingGain, _mm_max_ps (negativeCeiling, product)));
            }
        }

        for (; i < n; ++i)
            for (int c = 0; c < (pair ? 2 : 1); ++c)
                chunkOut[c][i] = heldToCeiling (gains[2 * i + c] * delayed[c][i]);

        left.writeCounter += (uint32_t) n;
        if (pair)
            right.writeCounter += (uint32_t) n;
    }

    alignas (16) float lanes[4];
    auto store = [&lanes] (__m128 v, float& l, float& r)
    {
        _mm_store_ps (lanes, v);
        l = lanes[0];
        if (pair)
            r = lanes[1];
    };

    store (heldPeak, left.heldPeak, right.heldPeak);
    store (envelope1, left.envelope1, right.envelope1);
    store (envelope2, left.envelope2, right.envelope2);
    _mm_store_ps (lanes, holdCounter);
    left.holdCounter = (int) lanes[0];

    if (pair)
        right.holdCounter = (int) lanes[1];
}
