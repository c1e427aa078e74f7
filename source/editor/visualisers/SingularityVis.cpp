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
      stars (pictures::load (BinaryData::milky_way_png, BinaryData::milky_way_pngSize)),
      frame (pictures::load (BinaryData::Frame_png, BinaryData::Frame_pngSize)),
      layer (layerPicture()),
      layerContent (pictures::contentBounds (layerPicture()))
{
}

juce::Rectangle<int> SingularityVis::getMovingArea() const
{
    if (layerContent.isEmpty())
        return {};

    // The content as stretched to the bounds, then widened by the largest shear at its top or
    // bottom row: the offset turns back once past 0.5, by at most one step.
    constexpr float widestSwing = 0.51f;
    const auto bounds = getLocalBounds().toFloat();
    const auto content = layerContent.toFloat().transformedBy (juce::AffineTransform::scale (bounds.getWidth() / layer.getBounds().getWidth(),
                                                                                            bounds.getHeight() / layer.getBounds().getHeight()));
    const auto middle = bounds.getHeight() * 0.5f;
    const auto widening = widestSwing * std::max (std::abs (content.getY() - middle), std::abs (content.getBottom() - middle));
    return content.expanded (widening + 1.0f, 1.0f).getSmallestIntegerContainer();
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

void SingularityVis::paintMoving (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    layer.draw (g, bounds, shear (swing.offset, bounds.getHeight()));
}
