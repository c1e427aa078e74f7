#include "source/editor/visualisers/FlangeVis.h"

#include "source/editor/Pictures.h"

#include "BinaryData.h"

namespace
{
const juce::Rectangle<float> partArea { 365.0f, 0.0f, 596.0f, 590.0f };
}

FlangeVis::FlangeVis (PluginProcessor& processor)
    : AnimatedVisualiser (processor),
      background (pictures::load (BinaryData::Death_flange_crt_static_part_png, BinaryData::Death_flange_crt_static_part_pngSize)),
      part (pictures::load (BinaryData::Death_flange_crt_moving_part_png, BinaryData::Death_flange_crt_moving_part_pngSize))
{
}

float FlangeVis::nextPhase (float phase, float wheel) noexcept
{
    return advancePhase (phase, 0.001f + 0.0065f * wheel);
}

juce::AffineTransform FlangeVis::partTransform (juce::Rectangle<float> partBounds, float phase) noexcept
{
    return juce::RectanglePlacement (juce::RectanglePlacement::centred)
        .getTransformToFit (partBounds, partArea)
        .rotated (phase, partArea.getCentreX(), partArea.getCentreY());
}

void FlangeVis::paint (juce::Graphics& g)
{
    g.drawImage (background, getLocalBounds().toFloat());

    if (part.isValid())
        g.drawImageTransformed (part, partTransform (part.getBounds().toFloat(), phase));
}
