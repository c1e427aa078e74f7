#pragma once

#include <juce_graphics/juce_graphics.h>

// Where a card picture's frame lies on the device: frame pixel = component point × scale + offset,
// the offset being where the picture's origin falls between device pixels. A frame pixel is a
// device pixel.
struct FramePlacement
{
    float scale = 0.0f;
    juce::Point<float> offset;
    juce::Rectangle<int> frame; // the frame's pixels, at (0, 0)

    juce::AffineTransform fromComponent() const noexcept
    {
        return juce::AffineTransform::scale (scale).translated (offset);
    }

    bool operator== (const FramePlacement& other) const noexcept
    {
        return scale == other.scale && offset == other.offset && frame == other.frame;
    }

    bool operator!= (const FramePlacement& other) const noexcept { return ! operator== (other); }
};

// One frame of a card picture's moving layer, row by row in the frame's pixels: the columns of each
// row where its samples may not be clear, and how it lays them over the pixels under it. A picture
// lays it over its backdrop one row at a time and only where it can differ from the frame shown.
class MovingLayer
{
public:
    // The columns of a row where the layer may draw, and what they show: two frames whose row has
    // the same columns and the same key (not 0) sample it alike, so the row need not be laid again.
    struct Span
    {
        juce::Range<int> columns;
        juce::uint64 key = 0;

        bool sameAs (const Span& other) const noexcept { return key != 0 && key == other.key && columns == other.columns; }
    };

    virtual ~MovingLayer() = default;

    // The frame's rows that the layer may draw in.
    virtual juce::Range<int> getRows() const = 0;

    virtual Span getSpan (int row) const = 0;

    // Lays the row's samples over `columns` (within its span) of opaque pixels (their alpha unused),
    // `pixels` pointing at the first of those columns; clear samples leave them as they are.
    virtual void lay (int row, juce::Range<int> columns, juce::PixelARGB* pixels) const = 0;
};
