#include "source/editor/visualisers/SingularityVis.h"

#include "source/editor/Pictures.h"

#include "BinaryData.h"

#include <cmath>

SingularityVis::SingularityVis (PluginProcessor& processor)
    : AnimatedVisualiser (processor),
      stars (pictures::load (BinaryData::milky_way_png, BinaryData::milky_way_pngSize)),
      frame (pictures::load (BinaryData::Frame_png, BinaryData::Frame_pngSize)),
      layer (pictures::load (BinaryData::Singularity_crt_png, BinaryData::Singularity_crt_pngSize))
{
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

void SingularityVis::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.drawImage (stars, bounds);
    g.drawImage (frame, bounds);
    g.addTransform (shear (swing.offset, bounds.getHeight()));
    g.drawImage (layer, bounds);
}
