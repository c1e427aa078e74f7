#include "source/editor/visualisers/FlangeVis.h"

#include "source/editor/Pictures.h"

#include "BinaryData.h"

namespace
{
const juce::Rectangle<float> partArea { 365.0f, 0.0f, 596.0f, 590.0f };
}

FlangeVis::FlangeVis (PluginProcessor& processor)
    : AnimatedVisualiser (processor),
      background (pictures::onFirstUse (BinaryData::Death_flange_crt_static_part_png, BinaryData::Death_flange_crt_static_part_pngSize)),
      part (pictures::onFirstUse (BinaryData::Death_flange_crt_moving_part_png, BinaryData::Death_flange_crt_moving_part_pngSize))
{
}

bool FlangeVis::advance (float wheel)
{
    const auto before = phase;
    phase = nextPhase (phase, wheel);
    return phase != before;
}

float FlangeVis::nextPhase (float phase, float wheel) noexcept
{
    return advancePhase (phase, 0.001f + 0.0065f * wheel);
}

juce::Rectangle<float> FlangeVis::partPlacement (juce::Rectangle<float> partBounds) noexcept
{
    return juce::RectanglePlacement (juce::RectanglePlacement::centred).appliedTo (partBounds, partArea);
}

juce::AffineTransform FlangeVis::partTurn (float phase) noexcept
{
    return juce::AffineTransform::rotation (phase, partArea.getCentreX(), partArea.getCentreY());
}

float FlangeVis::getContentRadius() const
{
    if (contentRadius.has_value())
        return *contentRadius;

    const auto& picture = part.getPicture();
    const auto centre = picture.getBounds().toFloat().getCentre();
    float furthest = 0.0f;

    if (picture.isValid())
    {
        const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
                if (pictures::alphaAt (data, x, y) != 0)
                    furthest = std::max (furthest, centre.getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f }));
    }

    // A pixel's far corner lies half a diagonal beyond its centre.
    contentRadius = furthest + juce::MathConstants<float>::sqrt2 * 0.5f;
    return *contentRadius;
}

juce::Rectangle<int> FlangeVis::getMovingArea() const
{
    const auto placed = partPlacement (part.getBounds());
    const auto unitsPerPixel = part.getBounds().isEmpty() ? 1.0f : placed.getWidth() / part.getBounds().getWidth();
    const auto reach = getContentRadius() * unitsPerPixel + 1.0f + 2.0f / deviceScale();
    return juce::Rectangle<float> (2.0f * reach, 2.0f * reach).withCentre (partArea.getCentre()).getSmallestIntegerContainer();
}

void FlangeVis::paintStill (juce::Graphics& g)
{
    background.draw (g, getLocalBounds().toFloat());
}

CardPicture::MovingLayer FlangeVis::getMovingLayer (float scale)
{
    // The part is kept at the device resolution and turned there, interpolated: a turn sampled at
    // the nearest pixel would leave steps along its thin lines.
    juce::AffineTransform placement;
    const auto* picture = part.atScale (scale, partPlacement (part.getBounds()), placement);

    if (picture == nullptr)
        return {};

    return { picture, picture->getBounds(), placement.followedBy (partTurn (phase)), true, getMovingArea() };
}
