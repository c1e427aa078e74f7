#include "source/editor/crt/ScanlineGlow.h"

#include "source/editor/crt/CrtShadow.h"

#include <cmath>
#include <optional>

namespace
{
// Pixels kept around the glass so that the blur there sees what the whole picture would give.
constexpr int blurMargin = 8;

int roundDownTo (int value, int step) { return value - value % step; }
int roundUpTo (int value, int step)   { return roundDownTo (value + step - 1, step); }
} // namespace

namespace
{
// Where the glow of `scanlines` on `glass` lies, and which part of the picture makes it.
struct GlowArea
{
    juce::Point<float> topLeft;         // in the glass's coordinates
    juce::Rectangle<int> source;        // in the scanline picture's pixels
    juce::Point<int> size;              // of the glow, in pixels
};

std::optional<GlowArea> glowArea (const juce::Image& scanlines, juce::Rectangle<int> glass)
{
    using Glow = ScanlineGlow;

    if (! scanlines.isValid() || glass.isEmpty())
        return {};

    // The whole stretched picture, centred on the glass (top-left at −545, −517.5 for 1470 × 1125).
    const auto fullSize = juce::Point<int> (scanlines.getWidth() * Glow::widthFactor, scanlines.getHeight() * Glow::heightFactor);
    const auto fullTopLeft = glass.toFloat().getCentre() - fullSize.toFloat() * 0.5f;

    // The part over the glass in the stretched picture's pixels, widened by the margin and rounded
    // out to whole source pixels, so that stretching that part gives exactly those pixels.
    const auto over = glass.toFloat() - fullTopLeft;
    const int x0 = std::max (0, roundDownTo ((int) std::floor (over.getX()) - blurMargin, Glow::widthFactor));
    const int y0 = std::max (0, roundDownTo ((int) std::floor (over.getY()) - blurMargin, Glow::heightFactor));
    const int x1 = std::min (fullSize.x, roundUpTo ((int) std::ceil (over.getRight()) + blurMargin, Glow::widthFactor));
    const int y1 = std::min (fullSize.y, roundUpTo ((int) std::ceil (over.getBottom()) + blurMargin, Glow::heightFactor));

    if (x1 <= x0 || y1 <= y0)
        return {};

    return GlowArea { fullTopLeft + juce::Point<int> (x0, y0).toFloat(),
                      { x0 / Glow::widthFactor, y0 / Glow::heightFactor, (x1 - x0) / Glow::widthFactor, (y1 - y0) / Glow::heightFactor },
                      { x1 - x0, y1 - y0 } };
}

// Kept in JUCE's image cache beside the catalogue's pictures, for the same picture and glass: an
// editor opened again soon after takes it from there.
juce::int64 glowCacheKey (const juce::Image& scanlines, juce::Rectangle<int> glass)
{
    return (juce::String ("scanline glow ") + glass.toString() + " of "
            + juce::String::toHexString ((juce::pointer_sized_int) scanlines.getPixelData()))
        .hashCode64();
}
} // namespace

ScanlineGlow ScanlineGlow::render (const juce::Image& scanlines, juce::Rectangle<int> glass)
{
    const auto area = glowArea (scanlines, glass);

    if (! area)
        return {};

    ScanlineGlow glow;
    glow.topLeft = area->topLeft;
    glow.image = scanlines.getClippedImage (area->source).rescaled (area->size.x, area->size.y, juce::Graphics::lowResamplingQuality);
    glow.image.multiplyAllAlphas (alpha);
    crt::blurImage (glow.image, blurRadius);
    return glow;
}

ScanlineGlow ScanlineGlow::make (const juce::Image& scanlines, juce::Rectangle<int> glass)
{
    const auto area = glowArea (scanlines, glass);

    if (! area)
        return {};

    ScanlineGlow glow;
    glow.topLeft = area->topLeft;
    glow.image = juce::ImageCache::getFromHashCode (glowCacheKey (scanlines, glass));

    if (glow.image.isValid())
        return glow;

    glow = render (scanlines, glass);
    offerToCache (glow, scanlines, glass);
    return glow;
}

void ScanlineGlow::offerToCache (const ScanlineGlow& glow, const juce::Image& scanlines, juce::Rectangle<int> glass)
{
    const auto key = glowCacheKey (scanlines, glass);

    if (glow.image.isValid() && ! juce::ImageCache::getFromHashCode (key).isValid())
        juce::ImageCache::addImageToCache (glow.image, key);
}

void ScanlineGlow::draw (juce::Graphics& g)
{
    if (! scaled.isValid())
        scaled = ScaledPicture (image);

    scaled.draw (g, scaled.getBounds() + topLeft);
}
