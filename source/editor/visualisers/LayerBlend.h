#pragma once

#include "source/editor/visualisers/MovingLayer.h"

#include <juce_graphics/juce_graphics.h>

// A card picture's moving layer, sampled row by row as JUCE samples a transformed image: for each
// pixel of a row, the point (x + o, y + o) taken back through the transform into the source,
// o = 0.5 when interpolating (bilinear over the four pixels around it, with 8-bit sub-pixel
// weights) and 0 for the nearest pixel, stepped along the row in 1/256 of a pixel. The source is
// premultiplied ARGB and mostly transparent (lines and stars on a clear ground): a sample whose
// pixels are all clear is clear, and laying it leaves the frame as it is, which is what blending
// it would give. That is what makes a frame cheap: JUCE computes and blends every pixel of the
// turned or sheared rectangle.
namespace layers
{
// A part of a premultiplied ARGB picture moved by a transform (from the part's pixels to the
// destination's) onto a destination's pixels. It holds the picture's pixels.
class TransformedSource
{
public:
    TransformedSource() = default;
    TransformedSource (const juce::Image& source, juce::Rectangle<int> part, const juce::AffineTransform& partToDest, bool interpolate);

    bool isValid() const noexcept { return pixels != nullptr; }

    // The destination pixels that the part can touch.
    juce::Rectangle<int> getReach() const noexcept { return reachable; }

    // Lays the samples of destination row `y` over its columns [x0, x1) of opaque pixels (`row`
    // pointing at column x0, their alpha unused), blended as JUCE blends them: clear where no pixel
    // of the part lands, and outside the part's edges those of its edge pixels, as JUCE clamps them.
    void layRow (int y, int x0, int x1, juce::PixelARGB* row) const noexcept;

private:
    juce::Image source;
    const juce::uint8* pixels = nullptr; // the part's top-left pixel
    int lineStride = 0, width = 0, height = 0;
    juce::AffineTransform inverse;
    bool interpolate = true;
    juce::Rectangle<int> reachable;
};

// A moving layer that is a transformed source (one frame of it): its rows and columns are those
// the source can reach within `within`, and every row has the same key.
class TransformedLayer : public MovingLayer
{
public:
    void set (TransformedSource newSource, juce::Rectangle<int> within, juce::uint64 frameKey)
    {
        source = std::move (newSource);
        area = source.getReach().getIntersection (within);
        key = frameKey;
    }

    juce::Range<int> getRows() const override { return area.getVerticalRange(); }
    Span getSpan (int) const override { return { area.getHorizontalRange(), key }; }

    void lay (int row, juce::Range<int> columns, juce::PixelARGB* pixels) const override
    {
        source.layRow (row, columns.getStart(), columns.getEnd(), pixels);
    }

private:
    TransformedSource source;
    juce::Rectangle<int> area;
    juce::uint64 key = 0;
};

// Whether rows are laid eight pixels at a time (AVX2, where the processor has it) or with the
// baseline kernels that every x86-64 processor runs (SSE2, four at a time, and single pixels); the
// two lay the same bits. NIMBRA_VECTOR_UNIT=sse2 keeps a process on the baseline, as it keeps the
// engines; tests switch between them.
void allowWideKernels (bool allowed) noexcept;
bool wideKernelsInUse() noexcept;

// Lays a row of premultiplied pixels over a row of opaque ones (their alpha unused) as JUCE blends
// them; clear ones leave it be.
void blendRow (juce::PixelARGB* row, const juce::PixelARGB* pixels, int count) noexcept;

// Opaque pixels of 32 bits (their alpha unused) as JUCE's 24-bit RGB pixels.
void toRGB (const juce::PixelARGB* pixels, juce::PixelRGB* out, int count) noexcept;

// The bytes from the first to the last (inclusive) where two runs of `length` bytes differ, as
// [start, end); empty at `length` when they are the same. Compared eight bytes at a time: a frame
// compares every row it lays with the one shown, to repaint only what changed.
juce::Range<size_t> differingBytes (const juce::uint8* a, const juce::uint8* b, size_t length) noexcept;

// The destination pixels that a part of `partSize` moved by `partToDest` can touch.
juce::Rectangle<int> reach (juce::Rectangle<int> partSize, const juce::AffineTransform& partToDest);
} // namespace layers
