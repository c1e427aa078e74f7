#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The knob and wheel pictures are filmstrips: 10 x 10 cells of the control's own size, in
// row-major order, frame 0 top left and frame 99 bottom right.
namespace filmstrip
{
constexpr int columns = 10;
constexpr int rows = 10;
constexpr int lastFrame = columns * rows - 1;

// The frame that shows a slider at proportion p of its range: ceil(p x 99) in single precision,
// so 0 alone shows frame 0 and anything above it at least frame 1. Out-of-range or non-finite
// proportions show the nearest end.
int frameFor (float proportion) noexcept;

// The source rectangle of `frame` in a sheet of cells of the given size.
juce::Rectangle<int> cellOf (int frame, int cellWidth, int cellHeight) noexcept;

// Draws the cell for `proportion` unscaled into `area`, whose size is the cell size.
void drawCell (juce::Graphics& g, const juce::Image& sheet, juce::Rectangle<int> area, float proportion);
} // namespace filmstrip
