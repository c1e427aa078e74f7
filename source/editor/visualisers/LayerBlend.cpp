#include "source/editor/visualisers/LayerBlend.h"

#include "source/editor/visualisers/LayerRowsAvx2.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace layers::avx2
{
bool availableOnThisProcessor() noexcept
{
    // The AVX2 flag is set only when the system also saves the AVX registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}
} // namespace layers::avx2

namespace layers
{
namespace
{
// Decided when the library loads; NIMBRA_VECTOR_UNIT=sse2 keeps a process on the baseline kernels,
// as it keeps the engines.
bool baselineAsked() noexcept
{
    const char* asked = std::getenv ("NIMBRA_VECTOR_UNIT");
    return asked != nullptr && std::strcmp (asked, "sse2") == 0;
}

const bool avx2Available = avx2::availableOnThisProcessor();
std::atomic<bool> wideAllowed { ! baselineAsked() };

// JUCE's stepping of a value from n1 to n2 in `steps` whole steps, spreading the remainder: its
// i-th value is n1 + floor((i × d + r − 1) / steps), d = n2 − n1, r = d mod steps taken in
// (0, steps]. Here without JUCE's branch per step: 32.32 fixed point rounded up, whose excess stays
// below 1 / steps over a row, so that the whole part is JUCE's to the last step.
struct Stepper
{
    Stepper (int n1, int n2, int steps, int offset) noexcept
        : base (n1 + offset)
    {
        const juce::int64 d = n2 - n1, n = steps;
        auto r = d % n;

        if (r <= 0)
            r += n;

        position = ceilDivide ((r - 1) * (juce::int64 (1) << 32), n);
        increment = ceilDivide (d * (juce::int64 (1) << 32), n);
    }

    int next() noexcept
    {
        const auto value = base + (int) (position >> 32);
        position += increment;
        return value;
    }

    static juce::int64 ceilDivide (juce::int64 a, juce::int64 b) noexcept { return a >= 0 ? (a + b - 1) / b : a / b; }

    int base;
    juce::int64 position, increment;
};

// The bilinear average of four premultiplied pixels: `top` holds the upper left pixel and its right
// neighbour (as they lie in memory), `bottom` the two below them; fx and fy are the point's
// position between them in 1/256 of a pixel. Rounded as JUCE rounds its four-pixel average:
// (the sum over the four pixels of (256 − fx or fx) × (256 − fy or fy) × channel, + 2^15) >> 16,
// here as the upper and the lower pair's averages across (exact in 16 bits), then down.
inline juce::uint32 bilinear (juce::uint64 top, juce::uint64 bottom, juce::uint32 fx, juce::uint32 fy) noexcept
{
    juce::uint32 result = 0;

    for (int shift = 0; shift < 32; shift += 8)
    {
        auto channel = [shift] (juce::uint64 two, int pixel) { return (juce::uint32) (two >> (32 * pixel + shift)) & 0xff; };
        const auto upper = channel (top, 0) * (256 - fx) + channel (top, 1) * fx;
        const auto lower = channel (bottom, 0) * (256 - fx) + channel (bottom, 1) * fx;
        result |= ((upper * (256 - fy) + lower * fy + 32768) >> 16) << shift;
    }

    return result;
}

// Blends a premultiplied pixel (as it lies in memory) over an opaque one, as JUCE blends:
// channel = min (255, source + ((pixel × (256 − source alpha)) >> 8)).
inline void blendPixel (juce::PixelARGB& pixel, juce::uint32 inMemory) noexcept
{
    juce::PixelARGB source;
    static_assert (sizeof (source) == sizeof (inMemory));
    std::memcpy (static_cast<void*> (&source), &inMemory, sizeof (inMemory));
    pixel.blend (source);
}

#if defined (__SSE2__)
// Four pixels at a time (SSE2, which every x86-64 processor has), with the same integer arithmetic
// as the single pixels above. A pixel's channels are handled as two 16-bit fields of its 32 bits:
// blue and red (`rb`), green and alpha (`ag`).
namespace four
{
inline __m128i evenBytes (__m128i p) noexcept { return _mm_and_si128 (p, _mm_set1_epi32 (0x00ff00ff)); }
inline __m128i oddBytes (__m128i p) noexcept  { return _mm_srli_epi16 (p, 8); }
inline __m128i join (__m128i rb, __m128i ag) noexcept { return _mm_or_si128 (rb, _mm_slli_epi16 (ag, 8)); }

// A weight per pixel (32-bit lanes, at most 256) in both 16-bit fields of its lane.
inline __m128i bothFields (__m128i weight) noexcept { return _mm_or_si128 (weight, _mm_slli_epi32 (weight, 16)); }

// (x × a + y × b + 2^15) >> 16 per 16-bit field, exact while x × a + y × b stays below 2^24: the
// products' high halves, plus the carries out of their low halves' sum and of adding 2^15 to it.
inline __m128i roundedSum (__m128i x, __m128i a, __m128i y, __m128i b) noexcept
{
    const auto xa = _mm_mullo_epi16 (x, a), yb = _mm_mullo_epi16 (y, b);
    const auto low = _mm_add_epi16 (xa, yb);
    const auto carry = _mm_srli_epi16 (_mm_or_si128 (_mm_and_si128 (xa, yb), _mm_andnot_si128 (low, _mm_or_si128 (xa, yb))), 15);
    const auto half = _mm_srli_epi16 (low, 15);
    return _mm_add_epi16 (_mm_add_epi16 (_mm_mulhi_epu16 (x, a), _mm_mulhi_epu16 (y, b)), _mm_add_epi16 (carry, half));
}

// The four pixels' bilinear averages (see bilinear()); the pairs as they lie in memory.
inline __m128i bilinear (const juce::uint64 (&top)[4], const juce::uint64 (&bottom)[4], __m128i fx, __m128i fy) noexcept
{
    auto lefts = [] (__m128i a, __m128i b) { return _mm_castps_si128 (_mm_shuffle_ps (_mm_castsi128_ps (a), _mm_castsi128_ps (b), _MM_SHUFFLE (2, 0, 2, 0))); };
    auto rights = [] (__m128i a, __m128i b) { return _mm_castps_si128 (_mm_shuffle_ps (_mm_castsi128_ps (a), _mm_castsi128_ps (b), _MM_SHUFFLE (3, 1, 3, 1))); };

    const auto top01 = _mm_set_epi64x ((long long) top[1], (long long) top[0]), top23 = _mm_set_epi64x ((long long) top[3], (long long) top[2]);
    const auto bottom01 = _mm_set_epi64x ((long long) bottom[1], (long long) bottom[0]), bottom23 = _mm_set_epi64x ((long long) bottom[3], (long long) bottom[2]);
    const auto topLeft = lefts (top01, top23), topRight = rights (top01, top23);
    const auto bottomLeft = lefts (bottom01, bottom23), bottomRight = rights (bottom01, bottom23);

    const auto right = bothFields (fx), left = _mm_sub_epi16 (_mm_set1_epi16 (256), right);
    const auto down = bothFields (fy), up = _mm_sub_epi16 (_mm_set1_epi16 (256), down);

    auto across = [&] (__m128i l, __m128i r) { return _mm_add_epi16 (_mm_mullo_epi16 (l, left), _mm_mullo_epi16 (r, right)); };

    const auto rb = roundedSum (across (evenBytes (topLeft), evenBytes (topRight)), up, across (evenBytes (bottomLeft), evenBytes (bottomRight)), down);
    const auto ag = roundedSum (across (oddBytes (topLeft), oddBytes (topRight)), up, across (oddBytes (bottomLeft), oddBytes (bottomRight)), down);
    return join (rb, ag);
}

// Four premultiplied pixels blended over four opaque ones (see blendPixel()).
inline __m128i blend (__m128i pixels, __m128i source) noexcept
{
    const auto alpha = bothFields (_mm_sub_epi32 (_mm_set1_epi32 (256), _mm_srli_epi32 (source, 24)));
    auto channel = [alpha] (__m128i under, __m128i over)
    {
        return _mm_min_epi16 (_mm_add_epi16 (over, _mm_srli_epi16 (_mm_mullo_epi16 (under, alpha), 8)), _mm_set1_epi16 (255));
    };

    return join (channel (evenBytes (pixels), evenBytes (source)), channel (oddBytes (pixels), oddBytes (source)));
}
} // namespace four
#endif
} // namespace

juce::Rectangle<int> reach (juce::Rectangle<int> partSize, const juce::AffineTransform& partToDest)
{
    return partSize.withZeroOrigin().toFloat().transformedBy (partToDest).getSmallestIntegerContainer().expanded (1);
}

TransformedSource::TransformedSource (const juce::Image& picture, juce::Rectangle<int> part, const juce::AffineTransform& partToDest,
                                      bool interpolateSamples)
    : source (picture), interpolate (interpolateSamples)
{
    part = part.getIntersection (picture.getBounds());

    if (part.isEmpty() || picture.getFormat() != juce::Image::ARGB)
        return;

    // Read only: BitmapData asks for a non-const image whatever the mode; the pixels stay valid
    // while the image is held.
    const juce::Image::BitmapData data (source, part.getX(), part.getY(), part.getWidth(), part.getHeight(), juce::Image::BitmapData::readOnly);
    pixels = data.data;
    lineStride = data.lineStride;
    width = data.width;
    height = data.height;
    reachable = reach (part, partToDest);

    auto transform = partToDest;

    // JUCE copies a picture that is only moved, not turned or sized, from the nearest whole pixel
    // (when not interpolating, or when the move is within 1/8 of one).
    if (transform.isOnlyTranslation())
    {
        const int tx = (int) (transform.getTranslationX() * 256.0f), ty = (int) (transform.getTranslationY() * 256.0f);

        if (! interpolate || ((tx | ty) & 224) == 0)
        {
            transform = juce::AffineTransform::translation ((float) ((tx + 128) >> 8), (float) ((ty + 128) >> 8));
            interpolate = false;
        }
    }

    inverse = transform.inverted();
}

void TransformedSource::layRow (int y, int x0, int x1, juce::PixelARGB* row) const noexcept
{
    const int count = x1 - x0;

    if (count <= 0 || ! isValid())
        return;

    const float offset = interpolate ? 0.5f : 0.0f;
    float ax = (float) x0 + offset, ay = (float) y + offset;
    float bx = ax + (float) count, by = ay;
    inverse.transformPoints (ax, ay, bx, by);
    Stepper xs ((int) (ax * 256.0f), (int) (bx * 256.0f), count, interpolate ? -128 : 0);
    Stepper ys ((int) (ay * 256.0f), (int) (by * 256.0f), count, interpolate ? -128 : 0);

    auto pixelAt = [this] (int x, int line) noexcept
    {
        juce::uint32 value;
        std::memcpy (&value, pixels + line * lineStride + x * 4, sizeof (value));
        return value;
    };

    auto pairAt = [this] (int x, int line) noexcept
    {
        juce::uint64 value;
        std::memcpy (&value, pixels + line * lineStride + x * 4, sizeof (value));
        return value;
    };

    // One pixel: inside the part its two pixels of each row straight from memory (most are
    // clear); on the edge, and on the one-pixel fringe that interpolation reaches beyond it, the
    // pixels beyond it are the edge's own, as JUCE clamps them.
    auto layOne = [&] (int i, int hx, int hy) noexcept
    {
        const int x = hx >> 8, line = hy >> 8;

        if (! interpolate)
        {
            if ((unsigned) x < (unsigned) width && (unsigned) line < (unsigned) height)
                if (const auto value = pixelAt (x, line); value != 0)
                    blendPixel (row[i], value);

            return;
        }

        juce::uint64 top, bottom;

        if ((unsigned) x < (unsigned) (width - 1) && (unsigned) line < (unsigned) (height - 1))
        {
            top = pairAt (x, line);
            bottom = pairAt (x, line + 1);
        }
        else if (x >= -1 && line >= -1 && x < width && line < height)
        {
            const int left = juce::jlimit (0, width - 1, x), right = juce::jlimit (0, width - 1, x + 1);
            const int upper = juce::jlimit (0, height - 1, line), lower = juce::jlimit (0, height - 1, line + 1);
            top = pixelAt (left, upper) | (juce::uint64 (pixelAt (right, upper)) << 32);
            bottom = pixelAt (left, lower) | (juce::uint64 (pixelAt (right, lower)) << 32);
        }
        else
        {
            return;
        }

        if ((top | bottom) != 0)
            blendPixel (row[i], bilinear (top, bottom, (juce::uint32) (hx & 255), (juce::uint32) (hy & 255)));
    };

    int i = 0;

    if (interpolate && wideKernelsInUse())
    {
        // Eight pixels at a time, in stretches that fit the coordinates on the stack; the few
        // groups that reach the part's edge are laid one pixel at a time.
        constexpr int stretch = 256;
        int hx[stretch], hy[stretch];
        std::uint8_t leftAlone[stretch / 8];
        const avx2::Source part { pixels, lineStride, width, height };

        while (count - i >= 8)
        {
            const auto n = std::min (stretch, (count - i) / 8 * 8);
            auto* at = reinterpret_cast<std::uint32_t*> (row + i);
            const auto done = avx2::layBilinear (part, { xs.base, xs.position, xs.increment }, { ys.base, ys.position, ys.increment },
                                                 n, at, hx, hy, leftAlone);

            for (int group = 0; group < done / 8; ++group)
                if (leftAlone[group] != 0)
                    for (int k = 0; k < 8; ++k)
                        if ((leftAlone[group] >> k) & 1)
                            layOne (i + 8 * group + k, hx[8 * group + k], hy[8 * group + k]);

            xs.position += done * xs.increment;
            ys.position += done * ys.increment;
            i += done;
        }
    }

#if defined (__SSE2__)
    // Four pixels at a time where all four lie inside the part.
    if (interpolate)
    {
        for (; i + 4 <= count; i += 4)
        {
            int hx[4], hy[4];
            bool inside = true;

            for (int k = 0; k < 4; ++k)
            {
                hx[k] = xs.next();
                hy[k] = ys.next();
                inside = inside && (unsigned) (hx[k] >> 8) < (unsigned) (width - 1) && (unsigned) (hy[k] >> 8) < (unsigned) (height - 1);
            }

            if (! inside)
            {
                for (int k = 0; k < 4; ++k)
                    layOne (i + k, hx[k], hy[k]);

                continue;
            }

            juce::uint64 top[4], bottom[4], any = 0;

            for (int k = 0; k < 4; ++k)
            {
                top[k] = pairAt (hx[k] >> 8, hy[k] >> 8);
                bottom[k] = pairAt (hx[k] >> 8, (hy[k] >> 8) + 1);
                any |= top[k] | bottom[k];
            }

            if (any == 0)
                continue;

            const auto fx = _mm_and_si128 (_mm_setr_epi32 (hx[0], hx[1], hx[2], hx[3]), _mm_set1_epi32 (255));
            const auto fy = _mm_and_si128 (_mm_setr_epi32 (hy[0], hy[1], hy[2], hy[3]), _mm_set1_epi32 (255));
            auto* at = reinterpret_cast<__m128i*> (row + i);
            _mm_storeu_si128 (at, four::blend (_mm_loadu_si128 (at), four::bilinear (top, bottom, fx, fy)));
        }
    }
#endif

    for (; i < count; ++i)
    {
        const int hx = xs.next(), hy = ys.next();
        layOne (i, hx, hy);
    }
}

void toRGB (const juce::PixelARGB* pixels, juce::PixelRGB* out, int count) noexcept
{
    static_assert (sizeof (juce::PixelRGB) == 3 && juce::PixelRGB::indexB == 0 && juce::PixelARGB::indexB == 0);
    const auto* from = reinterpret_cast<const juce::uint8*> (pixels);
    auto* to = reinterpret_cast<juce::uint8*> (out);
    int i = 0;

    // Two pixels at a time: their six colour bytes, written as eight (the two beyond are the next
    // pair's, written over next).
    for (; i + 3 <= count; i += 2)
    {
        juce::uint64 two;
        std::memcpy (&two, from + 4 * i, sizeof (two));
        two = (two & 0xffffff) | ((two >> 8) & 0xffffff000000);
        std::memcpy (to + 3 * i, &two, sizeof (two));
    }

    for (; i < count; ++i)
        std::memcpy (to + 3 * i, from + 4 * i, 3);
}

juce::Range<size_t> differingBytes (const juce::uint8* a, const juce::uint8* b, size_t length) noexcept
{
    auto word = [] (const juce::uint8* p) noexcept
    {
        juce::uint64 value;
        std::memcpy (&value, p, sizeof (value));
        return value;
    };

    // Forwards to the first word that differs, then to its first byte that does.
    size_t start = 0;

    while (start + 8 <= length && word (a + start) == word (b + start))
        start += 8;

    while (start < length && a[start] == b[start])
        ++start;

    if (start == length)
        return { length, length };

    // Backwards likewise, down to the byte after the first difference.
    size_t end = length;

    while (end >= start + 8 && word (a + end - 8) == word (b + end - 8))
        end -= 8;

    while (a[end - 1] == b[end - 1])
        --end;

    return { start, end };
}

void allowWideKernels (bool allowed) noexcept
{
    wideAllowed.store (allowed, std::memory_order_relaxed);
}

bool wideKernelsInUse() noexcept
{
    return avx2Available && wideAllowed.load (std::memory_order_relaxed);
}

void blendRow (juce::PixelARGB* row, const juce::PixelARGB* source, int count) noexcept
{
    int i = 0;

#if defined (__SSE2__)
    // Four at a time; four clear source pixels leave the row as it is.
    for (; i + 4 <= count; i += 4)
    {
        const auto over = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + i));

        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (over, _mm_setzero_si128())) == 0xffff)
            continue;

        auto* at = reinterpret_cast<__m128i*> (row + i);
        _mm_storeu_si128 (at, four::blend (_mm_loadu_si128 (at), over));
    }
#endif

    for (; i < count; ++i)
        if (source[i].getNativeARGB() != 0)
            row[i].blend (source[i]);
}
} // namespace layers
