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

juce::Rectangle<int> FlangeVis::getMovingArea() const
{
    const auto reach = partArea.getTopLeft().getDistanceFrom (partArea.getCentre());
    return juce::Rectangle<float> (2.0f * reach, 2.0f * reach).withCentre (partArea.getCentre()).getSmallestIntegerContainer();
}

juce::Rectangle<int> FlangeVis::getFrameArea() const
{
    const auto margin = 1.0f + 2.0f / deviceScale();
    return partPlacement (part.getBounds()).transformedBy (partTurn (phase)).expanded (margin).getSmallestIntegerContainer();
}

void FlangeVis::paintStill (juce::Graphics& g)
{
    background.draw (g, getLocalBounds().toFloat());
}

void FlangeVis::paintMoving (juce::Graphics& g)
{
    // The part is kept at the device resolution and turned there, interpolated: a turn sampled at
    // the nearest pixel would leave steps along its thin lines.
    part.draw (g, partPlacement (part.getBounds()), partTurn (phase), juce::Graphics::mediumResamplingQuality);
}
