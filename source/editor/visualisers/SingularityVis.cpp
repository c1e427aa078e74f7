#include "source/editor/visualisers/SingularityVis.h"

#include "source/editor/Pictures.h"
#include "source/editor/visualisers/LayerBlend.h"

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

const MovingLayer* SingularityVis::getMovingLayer (const FramePlacement& where)
{
    // Sheared at the device resolution, each pixel from the nearest one of the layer.
    const auto bounds = getLocalBounds().toFloat();
    juce::AffineTransform toLocal;
    const auto* picture = layer.atScale (where.scale, bounds, toLocal);

    if (picture == nullptr || picture->getFormat() != juce::Image::ARGB)
        return nullptr;

    if (scaledRowContentResamples != layer.getResampleCount())
    {
        scaledRowContent = pictures::rowContent (*picture);
        scaledRowContentResamples = layer.getResampleCount();
    }

    const auto toFrame = toLocal.followedBy (shear (swing.offset, bounds.getHeight())).followedBy (where.fromComponent());
    sheared.set (*picture, scaledRowContent, toFrame, where.frame);
    return &sheared;
}

//==================================================================================================
void SingularityVis::ShearedLayer::set (const juce::Image& image, const std::vector<juce::Range<int>>& rowContent,
                                        const juce::AffineTransform& toFrame, juce::Rectangle<int> frame)
{
    picture = image;
    content = &rowContent;
    fromFrame = toFrame.inverted();
    columns = frame.getHorizontalRange();
    rows = layers::reach (picture.getBounds(), toFrame).getIntersection (frame).getVerticalRange();
}

int SingularityVis::ShearedLayer::sourceRow (int row) const noexcept
{
    // The frame pixel's corner taken back into the layer, in 1/256 of a pixel, as JUCE steps it.
    return ((int) ((fromFrame.mat11 * (float) row + fromFrame.mat12) * 256.0f)) >> 8;
}

int SingularityVis::ShearedLayer::shift (int row) const noexcept
{
    return ((int) ((fromFrame.mat01 * (float) row + fromFrame.mat02) * 256.0f)) >> 8;
}

MovingLayer::Span SingularityVis::ShearedLayer::getSpan (int row) const
{
    const auto from = sourceRow (row);

    if (! juce::isPositiveAndBelow (from, (int) content->size()))
        return {};

    const auto by = shift (row);
    const auto shown = (*content)[(size_t) from];

    if (shown.isEmpty())
        return {};

    // What a row shows is its source row moved by its shift; both fit in a key that is never 0.
    return { (shown - by).getIntersectionWith (columns), ((juce::uint64) (juce::uint32) (from + 1) << 32) | (juce::uint32) by };
}

void SingularityVis::ShearedLayer::lay (int row, juce::Range<int> wanted, juce::PixelARGB* pixels) const
{
    const juce::Image::BitmapData data (const_cast<juce::Image&> (picture), juce::Image::BitmapData::readOnly);
    const auto* source = reinterpret_cast<const juce::PixelARGB*> (data.getLinePointer (sourceRow (row)));
    const auto by = shift (row);

    // Only the columns whose source pixel lies in the layer have one.
    const auto first = wanted.getStart(), end = wanted.getEnd();
    const auto from = juce::jlimit (first, end, -by), to = juce::jlimit (first, end, data.width - by);
    layers::blendRow (pixels + (from - first), source + from + by, to - from);
}
