#pragma once

#include <juce_graphics/juce_graphics.h>

// A moving layer laid over a card picture's opaque frame, sampled as JUCE samples a transformed
// image: for each pixel of a row, the point (x + o, y + o) taken back through the transform into
// the source, o = 0.5 when interpolating (bilinear over the four pixels around it, with 8-bit
// sub-pixel weights) and 0 for the nearest pixel, stepped along the row in 1/256 of a pixel. The
// source is premultiplied ARGB and mostly transparent (lines and stars on a clear ground): a pixel
// whose samples are all clear leaves the frame as it is, which is what blending it would give, and
// costs only the step. That is what makes a frame cheap: JUCE computes and blends every pixel of
// the turned or sheared rectangle.
namespace layers
{
// Blends `part` of `source`, moved by `partToDest` (from the part's pixels to the destination's),
// over the opaque RGB `dest` within `area` of it. Pixels whose sample point falls outside the
// part are left alone.
void blendTransformed (juce::Image& dest, juce::Rectangle<int> area, const juce::Image& source, juce::Rectangle<int> part,
                       const juce::AffineTransform& partToDest, bool interpolate);

// The destination pixels that a part of `partSize` moved by `partToDest` can touch.
juce::Rectangle<int> reach (juce::Rectangle<int> partSize, const juce::AffineTransform& partToDest);
} // namespace layers
