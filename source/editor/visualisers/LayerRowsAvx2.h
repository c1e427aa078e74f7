#pragma once

#include <cstdint>

// The bilinear laying of a moving layer's row (see LayerBlend.h) eight pixels at a time, for
// processors with AVX2. Its source file is compiled with AVX2 and includes nothing but the
// processor's intrinsics, so that none of its code can stand in for a shared inline function
// elsewhere: it runs only where availableOnThisProcessor() says so.
namespace layers::avx2
{
bool availableOnThisProcessor() noexcept;

// A premultiplied ARGB picture as it lies in memory.
struct Source
{
    const std::uint8_t* pixels;
    int lineStride, width, height;
};

// JUCE's stepping of a coordinate along a row (in 1/256 of a pixel): the i-th value is
// base + ((position + i × increment) >> 32).
struct Steps
{
    int base;
    std::int64_t position, increment;
};

// Lays the bilinear samples (JUCE's four-pixel average and blend, to the bit) of the first
// count / 8 × 8 pixels of a row over `row`, opaque pixels as they lie in memory, where a group's
// sample points all lie inside the source. It writes every pixel's coordinates to hx and hy, and
// for each group of eight a mask of the pixels that it left alone, those whose point lies on or
// beyond the source's edge, to `leftAlone`. Returns how many pixels it went through.
int layBilinear (const Source& source, Steps x, Steps y, int count, std::uint32_t* row, int* hx, int* hy, std::uint8_t* leftAlone) noexcept;
} // namespace layers::avx2
