#include "source/editor/visualisers/LayerBlend.h"

#include <cmath>

namespace layers
{
namespace
{
// The part's pixel at (x, y), clamped to the part's edges as JUCE clamps them.
inline const juce::PixelARGB& pixel (const juce::Image::BitmapData& part, int x, int y) noexcept
{
    return *reinterpret_cast<const juce::PixelARGB*> (part.getPixelPointer (juce::jlimit (0, part.width - 1, x),
                                                                             juce::jlimit (0, part.height - 1, y)));
}

// Bilinear average of the four pixels from (x, y), weights in 1/256 of a pixel, rounded as JUCE's
// four-pixel average rounds.
inline juce::PixelARGB average (const juce::Image::BitmapData& part, int x, int y, juce::uint32 fx, juce::uint32 fy) noexcept
{
    const juce::PixelARGB* corners[] { &pixel (part, x, y), &pixel (part, x + 1, y), &pixel (part, x + 1, y + 1), &pixel (part, x, y + 1) };

    if ((corners[0]->getNativeARGB() | corners[1]->getNativeARGB() | corners[2]->getNativeARGB() | corners[3]->getNativeARGB()) == 0)
        return {};

    const juce::uint32 weights[] { (256 - fx) * (256 - fy), fx * (256 - fy), fx * fy, (256 - fx) * fy };
    juce::uint32 a = 256 * 128, r = a, g = a, b = a;

    for (int i = 0; i < 4; ++i)
    {
        a += weights[i] * corners[i]->getAlpha();
        r += weights[i] * corners[i]->getRed();
        g += weights[i] * corners[i]->getGreen();
        b += weights[i] * corners[i]->getBlue();
    }

    juce::PixelARGB result;
    result.setARGB ((juce::uint8) (a >> 16), (juce::uint8) (r >> 16), (juce::uint8) (g >> 16), (juce::uint8) (b >> 16));
    return result;
}

// JUCE's stepping of a value from n1 to n2 in `steps` whole steps, spreading the remainder.
struct Stepper
{
    Stepper (int n1, int n2, int steps, int offset) noexcept
        : numSteps (steps), step ((n2 - n1) / steps), remainder ((n2 - n1) % steps), modulo (remainder), n (n1 + offset)
    {
        if (modulo <= 0)
        {
            modulo += numSteps;
            remainder += numSteps;
            --step;
        }

        modulo -= numSteps;
    }

    int next() noexcept
    {
        const int value = n;
        modulo += remainder;
        n += step;

        if (modulo > 0)
        {
            modulo -= numSteps;
            ++n;
        }

        return value;
    }

    int numSteps, step, remainder, modulo, n;
};
} // namespace

juce::Rectangle<int> reach (juce::Rectangle<int> partSize, const juce::AffineTransform& partToDest)
{
    return partSize.withZeroOrigin().toFloat().transformedBy (partToDest).getSmallestIntegerContainer().expanded (1);
}

void blendTransformed (juce::Image& dest, juce::Rectangle<int> area, const juce::Image& source, juce::Rectangle<int> part,
                       const juce::AffineTransform& partToDest, bool interpolate)
{
    part = part.getIntersection (source.getBounds());
    area = area.getIntersection (dest.getBounds()).getIntersection (reach (part, partToDest));

    if (area.isEmpty() || part.isEmpty() || source.getFormat() != juce::Image::ARGB || dest.getFormat() != juce::Image::RGB)
        return;

    // Read only: BitmapData asks for a non-const image whatever the mode.
    const juce::Image::BitmapData from (const_cast<juce::Image&> (source), part.getX(), part.getY(), part.getWidth(), part.getHeight(), juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (dest, juce::Image::BitmapData::readWrite);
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

    const auto inverse = transform.inverted();
    const float offset = interpolate ? 0.5f : 0.0f;
    const int offsetInt = interpolate ? -128 : 0;
    const int width = area.getWidth();

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        float x1 = (float) area.getX() + offset, y1 = (float) y + offset;
        float x2 = x1 + (float) width, y2 = y1;
        inverse.transformPoints (x1, y1, x2, y2);
        Stepper xs ((int) (x1 * 256.0f), (int) (x2 * 256.0f), width, offsetInt);
        Stepper ys ((int) (y1 * 256.0f), (int) (y2 * 256.0f), width, offsetInt);
        auto* out = reinterpret_cast<juce::PixelRGB*> (to.getLinePointer (y)) + area.getX();

        for (int i = 0; i < width; ++i, ++out)
        {
            const int hx = xs.next(), hy = ys.next();
            const int x = hx >> 8, yy = hy >> 8;

            // Outside the part (and the one-pixel fringe that interpolation reaches): nothing.
            if (x < -1 || yy < -1 || x >= from.width || yy >= from.height)
                continue;

            if (interpolate && (unsigned) x < (unsigned) (from.width - 1) && (unsigned) yy < (unsigned) (from.height - 1))
            {
                // Inside the part: the four pixels straight from memory, two channels per 64-bit
                // word (each sum stays below 2^24).
                const auto* top = reinterpret_cast<const juce::uint32*> (from.getPixelPointer (x, yy));
                const auto* bottom = reinterpret_cast<const juce::uint32*> (from.getPixelPointer (x, yy + 1));
                const juce::uint32 corners[] { top[0], top[1], bottom[1], bottom[0] };

                if ((corners[0] | corners[1] | corners[2] | corners[3]) == 0)
                    continue;

                const auto fx = (juce::uint64) (hx & 255), fy = (juce::uint64) (hy & 255);
                const juce::uint64 weights[] { (256 - fx) * (256 - fy), fx * (256 - fy), fx * fy, (256 - fx) * fy };
                juce::uint64 rb = (juce::uint64 (128 * 256) << 32) | (128 * 256), ag = rb;

                for (int c = 0; c < 4; ++c)
                {
                    const auto v = corners[c];
                    rb += weights[c] * ((juce::uint64 (v & 0x00ff0000) << 16) | (v & 0xff));
                    ag += weights[c] * ((juce::uint64 (v & 0xff000000) << 8) | ((v >> 8) & 0xff));
                }

                juce::PixelARGB p;
                p.setARGB ((juce::uint8) (ag >> 48), (juce::uint8) (rb >> 48), (juce::uint8) (ag >> 16), (juce::uint8) (rb >> 16));
                out->blend (p);
            }
            else if (interpolate)
            {
                const auto p = average (from, x, yy, (juce::uint32) (hx & 255), (juce::uint32) (hy & 255));

                if (p.getNativeARGB() != 0)
                    out->blend (p);
            }
            else if (x >= 0 && yy >= 0 && x < from.width && yy < from.height)
            {
                const auto& p = *reinterpret_cast<const juce::PixelARGB*> (from.getPixelPointer (x, yy));

                if (p.getNativeARGB() != 0)
                    out->blend (p);
            }
        }
    }
}
} // namespace layers
