#include "source/editor/visualisers/SingularityVis.h"

#include "source/editor/Pictures.h"

#include "BinaryData.h"

#include <cmath>

namespace
{
juce::Image layerPicture()
{
    return pictures::load (BinaryData::Singularity_crt_png, BinaryData::Singularity_crt_pngSize);
}
} // namespace

SingularityVis::SingularityVis (PluginProcessor& processor)
    : AnimatedVisualiser (processor),
      stars (pictures::onFirstUse (BinaryData::milky_way_png, BinaryData::milky_way_pngSize)),
      frame (pictures::onFirstUse (BinaryData::Frame_png, BinaryData::Frame_pngSize)),
      layer (pictures::DecodedOnUse (layerPicture))
{
}

juce::Rectangle<int> SingularityVis::getLayerContent() const
{
    if (! layerContent.has_value())
        layerContent = pictures::contentBounds (layer.getPicture());

    return *layerContent;
}

juce::Rectangle<int> SingularityVis::areaAtSwing (float offset) const
{
    const auto content = getLayerContent();

    if (content.isEmpty())
        return {};

    // The content as stretched to the bounds, then widened by the shear at its top or bottom row
    // (whichever lies further from the middle line), and by the reach of the picture's resampling
    // to the device: two device pixels.
    const auto bounds = getLocalBounds().toFloat();
    const auto stretched = content.toFloat().transformedBy (juce::AffineTransform::scale (bounds.getWidth() / layer.getBounds().getWidth(),
                                                                                         bounds.getHeight() / layer.getBounds().getHeight()));
    const auto middle = bounds.getHeight() * 0.5f;
    const auto widening = std::abs (offset) * std::max (std::abs (stretched.getY() - middle), std::abs (stretched.getBottom() - middle));
    const auto margin = 1.0f + 2.0f / deviceScale();
    return stretched.expanded (widening + margin, margin).getSmallestIntegerContainer();
}

juce::Rectangle<int> SingularityVis::getMovingArea() const
{
    // The offset turns back once past 0.5, by at most one step.
    constexpr float widestSwing = 0.51f;
    return areaAtSwing (widestSwing);
}

juce::Rectangle<int> SingularityVis::getFrameArea() const
{
    return areaAtSwing (swing.offset);
}

bool SingularityVis::advance (float wheel)
{
    const auto before = swing.offset;
    swing = nextSwing (swing, wheel);
    return swing.offset != before;
}

SingularityVis::Swing SingularityVis::nextSwing (Swing swing, float wheel) noexcept
{
    swing.offset += (0.0001f + 0.00018f * wheel) * swing.direction * 10.0f;

    if (std::abs (swing.offset) > 0.5f)
        swing.direction = -swing.direction;

    return swing;
}

juce::AffineTransform SingularityVis::shear (float offset, float height) noexcept
{
    return { 1.0f, offset, -offset * height * 0.5f,
             0.0f, 1.0f, 0.0f };
}

void SingularityVis::paintStill (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    stars.draw (g, bounds);
    frame.draw (g, bounds);
}

CardPicture::MovingLayer SingularityVis::getMovingLayer (float scale)
{
    // Sheared at the device resolution, each pixel from the nearest one of the layer.
    const auto bounds = getLocalBounds().toFloat();
    juce::AffineTransform placement;
    const auto* picture = layer.atScale (scale, bounds, placement);

    if (picture == nullptr)
        return {};

    return { picture, picture->getBounds(), placement.followedBy (shear (swing.offset, bounds.getHeight())), false, getFrameArea() };
}
