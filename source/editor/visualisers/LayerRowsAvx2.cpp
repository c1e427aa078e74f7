#include "source/editor/visualisers/LayerRowsAvx2.h"

#include <immintrin.h>

namespace layers::avx2
{
namespace
{
// A pixel's channels as two 16-bit fields of its 32 bits: blue and red, green and alpha.
inline __m256i evenBytes (__m256i p) noexcept { return _mm256_and_si256 (p, _mm256_set1_epi32 (0x00ff00ff)); }
inline __m256i oddBytes (__m256i p) noexcept  { return _mm256_srli_epi16 (p, 8); }
inline __m256i join (__m256i rb, __m256i ag) noexcept { return _mm256_or_si256 (rb, _mm256_slli_epi16 (ag, 8)); }

// A weight per pixel (32-bit lanes, at most 256) in both 16-bit fields of its lane.
inline __m256i bothFields (__m256i weight) noexcept { return _mm256_or_si256 (weight, _mm256_slli_epi32 (weight, 16)); }

// (x × a + y × b + 2^15) >> 16 per 16-bit field, exact while x × a + y × b stays below 2^24: the
// products' high halves, plus the carries out of their low halves' sum and of adding 2^15 to it.
inline __m256i roundedSum (__m256i x, __m256i a, __m256i y, __m256i b) noexcept
{
    const auto xa = _mm256_mullo_epi16 (x, a), yb = _mm256_mullo_epi16 (y, b);
    const auto low = _mm256_add_epi16 (xa, yb);
    const auto carry = _mm256_srli_epi16 (_mm256_or_si256 (_mm256_and_si256 (xa, yb), _mm256_andnot_si256 (low, _mm256_or_si256 (xa, yb))), 15);
    const auto half = _mm256_srli_epi16 (low, 15);
    return _mm256_add_epi16 (_mm256_add_epi16 (_mm256_mulhi_epu16 (x, a), _mm256_mulhi_epu16 (y, b)), _mm256_add_epi16 (carry, half));
}

// Premultiplied pixels blended over opaque ones: min (255, source + ((pixel × (256 − alpha)) >> 8)).
inline __m256i blend (__m256i pixels, __m256i source) noexcept
{
    const auto alpha = bothFields (_mm256_sub_epi32 (_mm256_set1_epi32 (256), _mm256_srli_epi32 (source, 24)));
    auto channel = [alpha] (__m256i under, __m256i over)
    {
        return _mm256_min_epi16 (_mm256_add_epi16 (over, _mm256_srli_epi16 (_mm256_mullo_epi16 (under, alpha), 8)), _mm256_set1_epi16 (255));
    };

    return join (channel (evenBytes (pixels), evenBytes (source)), channel (oddBytes (pixels), oddBytes (source)));
}

// The upper 32 bits of eight 64-bit positions (four in each vector, in order), in order.
inline __m256i upperHalves (__m256i first, __m256i second) noexcept
{
    const auto mixed = _mm256_castps_si256 (_mm256_shuffle_ps (_mm256_castsi256_ps (first), _mm256_castsi256_ps (second), _MM_SHUFFLE (3, 1, 3, 1)));
    return _mm256_permute4x64_epi64 (mixed, _MM_SHUFFLE (3, 1, 2, 0));
}

// Eight pixels' positions along the row, eight at a time.
struct Positions
{
    explicit Positions (const Steps& steps) noexcept
        : base (_mm256_set1_epi32 (steps.base)),
          first (_mm256_set_epi64x (steps.position + 3 * steps.increment, steps.position + 2 * steps.increment,
                                    steps.position + steps.increment, steps.position)),
          second (_mm256_add_epi64 (first, _mm256_set1_epi64x (4 * steps.increment))),
          eight (_mm256_set1_epi64x (8 * steps.increment))
    {
    }

    __m256i next() noexcept
    {
        const auto values = _mm256_add_epi32 (base, upperHalves (first, second));
        first = _mm256_add_epi64 (first, eight);
        second = _mm256_add_epi64 (second, eight);
        return values;
    }

    __m256i base, first, second, eight;
};

// The pixel pairs at eight byte offsets (each pair: the pixel there and its right neighbour), as
// the eight left pixels and the eight right ones, in order. Loaded one pair at a time: a gather
// costs more than eight loads on some processors.
inline void pairsAt (const std::uint8_t* pixels, const int (&offsets)[8], __m256i& lefts, __m256i& rights) noexcept
{
    auto pair = [pixels, &offsets] (int k) { return _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (pixels + offsets[k])); };
    auto two = [&pair] (int k) { return _mm_unpacklo_epi64 (pair (k), pair (k + 1)); };

    // Pairs 0, 1, 4, 5 and 2, 3, 6, 7, so that picking alternate halves puts the pixels in order.
    const auto a = _mm256_castsi256_ps (_mm256_set_m128i (two (4), two (0)));
    const auto b = _mm256_castsi256_ps (_mm256_set_m128i (two (6), two (2)));
    lefts = _mm256_castps_si256 (_mm256_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)));
    rights = _mm256_castps_si256 (_mm256_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)));
}
} // namespace

int layBilinear (const Source& source, Steps x, Steps y, int count, std::uint32_t* row, int* hx, int* hy, std::uint8_t* leftAlone) noexcept
{
    Positions xs (x), ys (y);
    const auto lastColumn = _mm256_set1_epi32 (source.width - 1), lastLine = _mm256_set1_epi32 (source.height - 1);
    const auto stride = _mm256_set1_epi32 (source.lineStride);
    const auto none = _mm256_set1_epi32 (-1), fraction = _mm256_set1_epi32 (255), full = _mm256_set1_epi16 (256);
    const int groups = count / 8;

    for (int group = 0; group < groups; ++group)
    {
        const auto px = xs.next(), py = ys.next();
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (hx + 8 * group), px);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (hy + 8 * group), py);

        // Every point must lie inside the source, with its right and lower neighbours.
        const auto column = _mm256_srai_epi32 (px, 8), line = _mm256_srai_epi32 (py, 8);
        const auto inside = _mm256_and_si256 (_mm256_and_si256 (_mm256_cmpgt_epi32 (column, none), _mm256_cmpgt_epi32 (lastColumn, column)),
                                              _mm256_and_si256 (_mm256_cmpgt_epi32 (line, none), _mm256_cmpgt_epi32 (lastLine, line)));

        if (_mm256_movemask_ps (_mm256_castsi256_ps (inside)) != 0xff)
        {
            leftAlone[group] = 0xff;
            continue;
        }

        leftAlone[group] = 0;

        alignas (32) int offsets[8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (offsets), _mm256_add_epi32 (_mm256_mullo_epi32 (line, stride), _mm256_slli_epi32 (column, 2)));
        __m256i topLeft, topRight, bottomLeft, bottomRight;
        pairsAt (source.pixels, offsets, topLeft, topRight);
        pairsAt (source.pixels + source.lineStride, offsets, bottomLeft, bottomRight);

        // Mostly clear: nothing to lay.
        const auto any = _mm256_or_si256 (_mm256_or_si256 (topLeft, topRight), _mm256_or_si256 (bottomLeft, bottomRight));

        if (_mm256_testz_si256 (any, any))
            continue;

        const auto right = bothFields (_mm256_and_si256 (px, fraction)), left = _mm256_sub_epi16 (full, right);
        const auto down = bothFields (_mm256_and_si256 (py, fraction)), up = _mm256_sub_epi16 (full, down);
        auto across = [&] (__m256i l, __m256i r) { return _mm256_add_epi16 (_mm256_mullo_epi16 (l, left), _mm256_mullo_epi16 (r, right)); };

        const auto rb = roundedSum (across (evenBytes (topLeft), evenBytes (topRight)), up, across (evenBytes (bottomLeft), evenBytes (bottomRight)), down);
        const auto ag = roundedSum (across (oddBytes (topLeft), oddBytes (topRight)), up, across (oddBytes (bottomLeft), oddBytes (bottomRight)), down);

        auto* at = reinterpret_cast<__m256i*> (row + 8 * group);
        _mm256_storeu_si256 (at, blend (_mm256_loadu_si256 (at), join (rb, ag)));
    }

    return groups * 8;
}
} // namespace layers::avx2
