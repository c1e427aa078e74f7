/*
 * Draws a still background picture with a second picture turned over it by a phase that each frame
 * advances by an amount that grows with the wheel value. The turned part is laid as a moving
 * layer. getMovingLayer fetches the part at the frame's scale and chains its placement, the turn
 * about partArea's centre and the frame placement. It hands TurnedLayer a disc whose radius
 * reachAt derives from the part's visible pixels, which getContentRadius finds once. TurnedLayer
 * then answers each row with only the columns that this disc touches.
 */
#include "source/editor/visualisers/FlangeVis.h"

#include "source/editor/Pictures.h"

#include "BinaryData.h"

#include <cmath>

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
    // Tells the caller whether the moving part now stands differently, so an unchanged phase
    // leaves the picture as it was.
    return phase != before;
}

float FlangeVis::nextPhase (float phase, float wheel) noexcept
{
    // Example: at wheel 1 the phase gains 0.001 + 0.0065 = 0.0075 radians before advancePhase
    // wraps it; at wheel 0.5 it gains 0.00425.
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
    // The pixel scan below runs only once; the member is mutable so this const method can cache
    // its result.
    if (contentRadius.has_value())
        return *contentRadius;

    const auto& picture = part.getPicture();
    const auto centre = picture.getBounds().toFloat().getCentre();
    float furthest = 0.0f;

    // An invalid picture leaves furthest at 0, so the radius is only the half diagonal.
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

float FlangeVis::reachAt (float scale) const
{
    const auto placed = partPlacement (part.getBounds());
    // Converts the part's own pixels to units by the placement's width ratio, using 1 for an empty
    // part so that nothing divides by zero. Example: a content radius of 300 px at ratio 1 and
    // scale 2 gives 300 + 1 + 2 / 2 = 302 units.
    const auto unitsPerPixel = part.getBounds().isEmpty() ? 1.0f : placed.getWidth() / part.getBounds().getWidth();
    return getContentRadius() * unitsPerPixel + 1.0f + 2.0f / scale;
}

juce::Rectangle<int> FlangeVis::getMovingArea() const
{
    const auto reach = reachAt (deviceScale());
    return juce::Rectangle<float> (2.0f * reach, 2.0f * reach).withCentre (partArea.getCentre()).getSmallestIntegerContainer();
}

void FlangeVis::paintStill (juce::Graphics& g)
{
    background.draw (g, getLocalBounds().toFloat());
}

const MovingLayer* FlangeVis::getMovingLayer (const FramePlacement& where)
{
    // The part is kept at the device resolution and turned there, interpolated: a turn sampled at
    // the nearest pixel would leave steps along its thin lines.
    juce::AffineTransform toLocal;
    // atScale also fills toLocal, the map from the returned picture's pixels to component units; a
    // null picture means there is nothing to lay in this frame.
    const auto* picture = part.atScale (where.scale, partPlacement (part.getBounds()), toLocal);

    if (picture == nullptr)
        return nullptr;

    const auto toFrame = where.fromComponent();
    // Pixels go from the picture to units, are turned by the phase, then go into the frame, while
    // the scale turns the disc radius from units into device pixels. The layer is a member
    // refilled on each call, so the returned pointer always shows the latest frame.
    turned.set (layers::TransformedSource (*picture, picture->getBounds(), toLocal.followedBy (partTurn (phase)).followedBy (toFrame), true),
                partArea.getCentre().transformedBy (toFrame), reachAt (where.scale) * where.scale, where.frame);
    return &turned;
}

//==================================================================================================
void FlangeVis::TurnedLayer::set (layers::TransformedSource turnedPart, juce::Point<float> centre, float radius, juce::Rectangle<int> frame)
{
    source = std::move (turnedPart);
    discCentre = centre;
    discRadius = radius;
    // The disc's bounding square, cut to what the transformed source can reach and to the frame,
    // bounds getRows and every span.
    area = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre).getSmallestIntegerContainer()
               .getIntersection (source.getReach())
               .getIntersection (frame);
}

MovingLayer::Span FlangeVis::TurnedLayer::getSpan (int row) const
{
    // Every pixel of the row that the disc touches: its chord where the row comes nearest the centre.
    const auto nearest = juce::jlimit ((float) row, (float) row + 1.0f, discCentre.y) - discCentre.y;
    const auto squared = discRadius * discRadius - nearest * nearest;

    if (squared < 0.0f)
        return {};

    const auto half = std::sqrt (squared);
    const auto chord = juce::Range<int> ((int) std::floor (discCentre.x - half), (int) std::ceil (discCentre.x + half));
    // Cutting the chord to area keeps every column inside the frame and the source's reach.
    return { chord.getIntersectionWith (area.getHorizontalRange()), 0 };
}

void FlangeVis::TurnedLayer::lay (int row, juce::Range<int> columns, juce::PixelARGB* pixels) const
{
    // Only the columns that getSpan gave arrive here; the source blends its turned pixels over
    // them.
    source.layRow (row, columns.getStart(), columns.getEnd(), pixels);
}
