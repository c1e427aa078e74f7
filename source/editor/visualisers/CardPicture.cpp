#include "source/editor/visualisers/CardPicture.h"

#include "source/editor/ScaledPicture.h"
#include "source/editor/visualisers/LayerBlend.h"

#include <cstring>

#include <cmath>
#include <vector>

namespace
{
// The affine map from a component's coordinates into another's, read off three points (JUCE maps
// points through every transform and position on the way).
juce::AffineTransform mapping (const juce::Component& from, const juce::Component& to)
{
    const auto origin = to.getLocalPoint (&from, juce::Point<float> (0.0f, 0.0f));
    const auto xAxis = to.getLocalPoint (&from, juce::Point<float> (1.0f, 0.0f)) - origin;
    const auto yAxis = to.getLocalPoint (&from, juce::Point<float> (0.0f, 1.0f)) - origin;
    return { xAxis.x, yAxis.x, origin.x, xAxis.y, yAxis.y, origin.y };
}
} // namespace

CardPicture::CardPicture()
{
    setOpaque (true);
}

void CardPicture::paint (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    auto* top = getTopLevelComponent();
    const auto origin = top->getLocalPoint (this, juce::Point<float>());

    // Where the picture's origin falls between device pixels (the top-level component sits on
    // whole pixels): the backdrop is rendered with that offset so that its pixels are the device's.
    const auto toTop = mapping (*this, *top);
    const auto unitsPerTopUnit = std::sqrt (std::abs (toTop.getDeterminant()));
    const auto deviceOrigin = origin * (unitsPerTopUnit > 0.0f ? scale / unitsPerTopUnit : scale);
    const juce::Point<float> offset (deviceOrigin.x - std::floor (deviceOrigin.x), deviceOrigin.y - std::floor (deviceOrigin.y));

    if (scale != backdropScale || origin != backdropOrigin || getLocalBounds() != backdropBounds)
    {
        backdropScale = scale;
        backdropOrigin = origin;
        backdropBounds = getLocalBounds();
        renderBackdrop (scale, offset);
    }

    composeFrame (scale, offset);

    if (const auto& shown = frame.isValid() ? frame : backdrop; shown.isValid())
    {
        const auto inverse = exactInverse (scale);
        const juce::Graphics::ScopedSaveState state (g);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (shown, juce::AffineTransform::scale (inverse).translated (-offset * inverse));
    }

    paintMoving (g);
}

void CardPicture::composeFrame (float scale, juce::Point<float> offset)
{
    const auto layer = backdrop.isValid() ? getMovingLayer (scale) : MovingLayer {};

    if (layer.picture == nullptr || ! layer.picture->isValid())
    {
        frame = {};
        return;
    }

    if (frame.isValid() && layer == frameLayer)
        return;

    // Only what the last layer covered goes back to the backdrop; the new layer then lands on it.
    if (! frame.isValid())
    {
        frame = backdrop.createCopy();
        frameArea = {};
    }
    else if (! frameArea.isEmpty())
    {
        const juce::Image::BitmapData from (backdrop, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (frame, juce::Image::BitmapData::writeOnly);

        for (int y = frameArea.getY(); y < frameArea.getBottom(); ++y)
            std::memcpy (to.getPixelPointer (frameArea.getX(), y), from.getPixelPointer (frameArea.getX(), y),
                         (size_t) (frameArea.getWidth() * from.pixelStride));
    }

    const auto partToFrame = layer.toLocal.scaled (scale).translated (offset);
    const auto within = layer.within.isEmpty() ? getLocalBounds() : layer.within;
    const auto area = within.toFloat().transformedBy (juce::AffineTransform::scale (scale).translated (offset))
                          .getSmallestIntegerContainer()
                          .getIntersection (frame.getBounds())
                          .getIntersection (layers::reach (layer.part, partToFrame));

    layers::blendTransformed (frame, area, *layer.picture, layer.part, partToFrame, layer.interpolate);
    frameLayer = layer;
    frameArea = area;
}

void CardPicture::renderBackdrop (float scale, juce::Point<float> offset)
{
    ++backdropRenders;
    backdrop = {};
    frame = {};

    const auto width = juce::roundToInt ((float) getWidth() * scale) + 1, height = juce::roundToInt ((float) getHeight() * scale) + 1;

    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    // Opaque: the ancestors paint every pixel under the picture, and an opaque image is copied into
    // the window instead of blended.
    backdrop = juce::Image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (backdrop);
    g.addTransform (juce::AffineTransform::scale (scale).translated (offset));
    g.reduceClipRegion (getLocalBounds());

    std::vector<juce::Component*> ancestors;
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        ancestors.insert (ancestors.begin(), parent);

    for (auto* ancestor : ancestors)
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.addTransform (mapping (*ancestor, *this));
        g.reduceClipRegion (ancestor->getLocalBounds());
        ancestor->paint (g);
    }

    paintStill (g);
}
