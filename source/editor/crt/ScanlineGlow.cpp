#include "source/editor/crt/ScanlineGlow.h"

#include "source/editor/crt/CrtShadow.h"

#include <cmath>

namespace
{
// Pixels kept around the glass so that the blur there sees what the whole picture would give.
constexpr int blurMargin = 8;

int roundDownTo (int value, int step) { return value - value % step; }
int roundUpTo (int value, int step)   { return roundDownTo (value + step - 1, step); }
} // namespace

ScanlineGlow ScanlineGlow::make (const juce::Image& scanlines, juce::Rectangle<int> glass)
{
    return build (scanlines, glass, true);
}

ScanlineGlow ScanlineGlow::makeUncached (const juce::Image& scanlines, juce::Rectangle<int> glass)
{
    return build (scanlines, glass, false);
}

void ScanlineGlow::keepInCache (const juce::Image& scanlines, juce::Rectangle<int> glass) const
{
    if (image.isValid())
        juce::ImageCache::addImageToCache (image, cacheKey (scanlines, glass));
}

// Kept in JUCE's image cache beside the catalogue's pictures, for the same picture and glass: an
// editor opened again soon after takes it from there.
juce::int64 ScanlineGlow::cacheKey (const juce::Image& scanlines, juce::Rectangle<int> glass)
{
    return (juce::String ("scanline glow ") + glass.toString() + " of "
            + juce::String::toHexString ((juce::pointer_sized_int) scanlines.getPixelData()))
        .hashCode64();
}

ScanlineGlow ScanlineGlow::build (const juce::Image& scanlines, juce::Rectangle<int> glass, bool useCache)
{
    if (! scanlines.isValid() || glass.isEmpty())
        return {};

    // The whole stretched picture, centred on the glass (top-left at −545, −517.5 for 1470 × 1125).
    const auto fullSize = juce::Point<int> (scanlines.getWidth() * widthFactor, scanlines.getHeight() * heightFactor);
    const auto fullTopLeft = glass.toFloat().getCentre() - fullSize.toFloat() * 0.5f;

    // The part over the glass in the stretched picture's pixels, widened by the margin and rounded
    // out to whole source pixels, so that stretching that part gives exactly those pixels.
    const auto over = glass.toFloat() - fullTopLeft;
    const int x0 = std::max (0, roundDownTo ((int) std::floor (over.getX()) - blurMargin, widthFactor));
    const int y0 = std::max (0, roundDownTo ((int) std::floor (over.getY()) - blurMargin, heightFactor));
    const int x1 = std::min (fullSize.x, roundUpTo ((int) std::ceil (over.getRight()) + blurMargin, widthFactor));
    const int y1 = std::min (fullSize.y, roundUpTo ((int) std::ceil (over.getBottom()) + blurMargin, heightFactor));

    if (x1 <= x0 || y1 <= y0)
        return {};

    ScanlineGlow glow;
    glow.topLeft = fullTopLeft + juce::Point<int> (x0, y0).toFloat();

    if (useCache)
        glow.image = juce::ImageCache::getFromHashCode (cacheKey (scanlines, glass));

    if (! glow.image.isValid())
    {
        const juce::Rectangle<int> source (x0 / widthFactor, y0 / heightFactor, (x1 - x0) / widthFactor, (y1 - y0) / heightFactor);
        glow.image = scanlines.getClippedImage (source).rescaled (x1 - x0, y1 - y0, juce::Graphics::lowResamplingQuality);
        glow.image.multiplyAllAlphas (alpha);
        crt::blurImage (glow.image, blurRadius);

        if (useCache)
            glow.keepInCache (scanlines, glass);
    }

    return glow;
}

void ScanlineGlow::draw (juce::Graphics& g)
{
    if (! scaled.isValid())
        scaled = ScaledPicture (image);

    scaled.draw (g, scaled.getBounds() + topLeft);
}
