#include "source/editor/ScaledPicture.h"

#include "source/editor/ScaledPictureCache.h"

#include <juce_events/juce_events.h>

#include <cmath>

float exactInverse (float scale) noexcept
{
    const auto inverse = 1.0f / scale;

    for (auto candidate : { inverse, std::nextafter (inverse, 0.0f), std::nextafter (inverse, 2.0f * inverse) })
        if (candidate * scale == 1.0f)
            return candidate;

    return inverse;
}

ScaledPicture::ScaledPicture (juce::Image source)
    : picture (std::move (source))
{
}

ScaledPicture::ScaledPicture (pictures::DecodedOnUse source)
    : picture (std::move (source))
{
}

void ScaledPicture::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    render (g, picture.get().getBounds(), area, {}, juce::Graphics::lowResamplingQuality);
}

void ScaledPicture::draw (juce::Graphics& g, juce::Rectangle<float> area, const juce::AffineTransform& then,
                          juce::Graphics::ResamplingQuality quality)
{
    render (g, picture.get().getBounds(), area, then, quality);
}

void ScaledPicture::drawPart (juce::Graphics& g, juce::Rectangle<int> part, juce::Rectangle<float> area)
{
    render (g, part.getIntersection (picture.get().getBounds()), area, {}, juce::Graphics::lowResamplingQuality);
}

const juce::Image* ScaledPicture::atScale (float s, juce::Rectangle<float> area, juce::AffineTransform& placement)
{
    return prepare (s, picture.get().getBounds(), area, placement) ? &scaled : nullptr;
}

bool ScaledPicture::prepare (float s, juce::Rectangle<int> part, juce::Rectangle<float> area,
                             juce::AffineTransform& placement)
{
    if (! picture.get().isValid() || part.isEmpty() || area.isEmpty() || ! (s > 0.0f))
        return false;

    const int width = std::max (1, juce::roundToInt (area.getWidth() * s));
    const int height = std::max (1, juce::roundToInt (area.getHeight() * s));

    if (s != scale || part != scaledPart || scaled.getWidth() != width || scaled.getHeight() != height)
    {
        // At its own size (the design scale) the picture is drawn as it is.
        scaled = part == picture.get().getBounds() && width == part.getWidth() && height == part.getHeight()
                   ? picture.get()
                   : juce::SharedResourcePointer<ScaledPictureCache>()->get (picture.get(), part, width, height);
        scale = s;
        scaledPart = part;
        ++resampleCount;
    }

    placement = juce::AffineTransform::scale (exactInverse (s)).translated (area.getPosition());
    return true;
}

void ScaledPicture::render (juce::Graphics& g, juce::Rectangle<int> part, juce::Rectangle<float> area,
                            const juce::AffineTransform& then, juce::Graphics::ResamplingQuality quality)
{
    juce::AffineTransform placement;

    if (! prepare (g.getInternalContext().getPhysicalPixelScaleFactor(), part, area, placement))
        return;

    // At the design scale, the picture itself where JUCE would put it at its natural size.
    if (then.isIdentity() && scaled == picture.get() && scale == 1.0f)
    {
        g.drawImageAt (scaled, juce::roundToInt (area.getX()), juce::roundToInt (area.getY()));
        return;
    }

    // Low quality: a position between device pixels is rounded instead of interpolated.
    const juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (quality);

    // Copied, only the rows under the clip (and one more on each side): JUCE copies an image
    // through a table of its rows down to the window's edges, and one drawn through an alpha clip
    // (the screen's glass) widens that whole table, allocated anew and copied, for each busy row.
    if (then.isIdentity() && quality == juce::Graphics::lowResamplingQuality)
    {
        const auto rows = rowsUnder (g.getClipBounds().toFloat().getVerticalRange(), area);

        if (rows.isEmpty())
            return;

        if (rows.getLength() < scaled.getHeight())
        {
            g.drawImageTransformed (scaled.getClippedImage ({ 0, rows.getStart(), scaled.getWidth(), rows.getLength() }),
                                    juce::AffineTransform::translation (0.0f, (float) rows.getStart()).followedBy (placement));
            return;
        }
    }

    g.drawImageTransformed (scaled, placement.followedBy (then));
}

juce::Range<int> ScaledPicture::rowsUnder (juce::Range<float> span, juce::Rectangle<float> area) const
{
    const auto rowsPerUnit = (float) scaled.getHeight() / area.getHeight();
    const auto first = (int) std::floor ((span.getStart() - area.getY()) * rowsPerUnit) - 1;
    const auto end = (int) std::ceil ((span.getEnd() - area.getY()) * rowsPerUnit) + 1;
    return juce::Range<int> (first, end).getIntersectionWith ({ 0, scaled.getHeight() });
}

void ScaledPicture::clipTo (juce::Graphics& g, juce::Rectangle<float> area, juce::Range<float> rows)
{
    juce::AffineTransform placement;

    if (! prepare (g.getInternalContext().getPhysicalPixelScaleFactor(), picture.get().getBounds(), area, placement))
        return;

    const auto rowAt = [&] (float y)
    {
        return juce::jlimit (0, scaled.getHeight(), juce::roundToInt ((y - area.getY()) * (float) scaled.getHeight() / area.getHeight()));
    };

    const auto first = rowAt (rows.getStart()), end = rowAt (rows.getEnd());

    if (end <= first)
    {
        g.reduceClipRegion (juce::Rectangle<int>());
        return;
    }

    // First to a rectangle around the band (a unit wider all round than its rows, which the alpha
    // then clips exactly): JUCE clips to an alpha in a table that starts at the top of the clip it
    // had, zeroing the rows above the picture rather than dropping them, and widens the whole
    // table for a row with many edges. Without it a band at the foot of a full repaint had a table
    // the height of the window, widened (allocated anew and copied) for each of its busiest rows.
    const juce::Rectangle<int> band { 0, first, scaled.getWidth(), end - first };
    g.reduceClipRegion (band.toFloat().transformedBy (placement).getSmallestIntegerContainer().expanded (1));

    // The clip must outlive this call, so the quality cannot be restored by a saved state.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.reduceClipRegion (scaled.getClippedImage (band),
                        juce::AffineTransform::translation (0.0f, (float) first).followedBy (placement));
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
}
