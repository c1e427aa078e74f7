/*
 * Draws the Canyon card as a zoom into its picture. The followed value comes from the wheel
 * through scaleForWheel, and on each paint it sets how large a bottom-right part of the picture is
 * stretched over the whole card.
 */
#include "source/editor/visualisers/CanyonVis.h"

#include "source/PluginProcessor.h"
#include "source/editor/Pictures.h"

#include "BinaryData.h"

#include <algorithm>

namespace
{
juce::AudioProcessorParameter* wheelOf (PluginProcessor& processor)
{
    return processor.getParameterState().getParameter ("WHEEL");
}
} // namespace

CanyonVis::CanyonVis (PluginProcessor& processor)
    : FollowingVisualiser ({ wheelOf (processor) },
                           [wheel = wheelOf (processor)] { return scaleForWheel (wheel->getValue()); }),
      picture (pictures::onFirstUse (BinaryData::Canyon_crt_png, BinaryData::Canyon_crt_pngSize))
{
}

double CanyonVis::scaleForWheel (float wheel) noexcept
{
    // Wheel 0 gives 0.5 and wheel 1 gives 1.0.
    return (double) (0.5f + 0.5f * wheel);
}

juce::Rectangle<int> CanyonVis::sourceArea (int width, int height, double scale) noexcept
{
    // For a 200 × 100 card at scale 0.5 this gives (102, 52, 96, 46).
    return { (int) (width - scale * width) + 2,
             (int) (height - scale * height) + 2,
             std::max ((int) (scale * width) - 4, 0),
             std::max ((int) (scale * height) - 4, 0) };
}

void CanyonVis::paintMoving (juce::Graphics& g)
{
    const auto area = sourceArea (getWidth(), getHeight(), getScale());

    picture.drawPart (g, area, getLocalBounds().toFloat());
}
