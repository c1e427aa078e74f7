/*
 * Draws a card whose still part is a background stretched over the whole bounds and whose moving
 * part is a peacock flanked by two faded copies. The followed amount is recomputed from the WHEEL
 * and KNOB1 parameters as their product, and paintMoving turns it into a horizontal shift of the
 * copies away from the centred peacock.
 */
#include "source/editor/visualisers/MicroShiftVis.h"

#include "source/PluginProcessor.h"
#include "source/editor/Pictures.h"

#include "BinaryData.h"

namespace
{
// The faded copies' opacity; the picture is faded once, when first decoded, rather than at each
// paint.
constexpr float fadedCopyAlpha = 0.35f;

juce::Image peacockPicture()
{
    return pictures::load (BinaryData::Micro_pitch_shift_peacock_png, BinaryData::Micro_pitch_shift_peacock_pngSize);
}

juce::Image fadedPeacockPicture()
{
    return pictures::faded (peacockPicture(), fadedCopyAlpha);
}

juce::AudioProcessorParameter* parameter (PluginProcessor& processor, const char* id)
{
    return processor.getParameterState().getParameter (id);
}
} // namespace

MicroShiftVis::MicroShiftVis (PluginProcessor& processor)
    : FollowingVisualiser ({ parameter (processor, "WHEEL"), parameter (processor, "KNOB1") },
                           [wheel = parameter (processor, "WHEEL"), knob1 = parameter (processor, "KNOB1")]
                           { return amountFor (wheel->getValue(), knob1->getValue()); }),
      background (pictures::onFirstUse (BinaryData::Micro_pitch_shift_base_png, BinaryData::Micro_pitch_shift_base_pngSize)),
      peacock (pictures::DecodedOnUse (peacockPicture)),
      fadedPeacock (pictures::DecodedOnUse (fadedPeacockPicture))
{
}

double MicroShiftVis::amountFor (float wheel, float knob1) noexcept
{
    return (double) (wheel * knob1);
}

int MicroShiftVis::shiftFor (int width, double amount) noexcept
{
    // Half the width is halved in integers before scaling, so width 801 and amount 0.5 give 400 ×
    // 0.5 = 200.
    return (int) ((width / 2) * amount);
}

void MicroShiftVis::paintStill (juce::Graphics& g)
{
    background.draw (g, getLocalBounds().toFloat());
}

void MicroShiftVis::paintMoving (juce::Graphics& g)
{
    const auto left = getWidth() / 2 - layerWidth / 2;
    const auto shift = shiftFor (getWidth(), getAmount());
    auto layerAt = [] (int x) { return juce::Rectangle<int> (x, layerTop, layerWidth, layerHeight).toFloat(); };

    // Copies go first so that the peacock covers them; at shift 0 all three land on one rectangle.
    fadedPeacock.draw (g, layerAt (left - shift));
    fadedPeacock.draw (g, layerAt (left + shift));
    peacock.draw (g, layerAt (left));
}
