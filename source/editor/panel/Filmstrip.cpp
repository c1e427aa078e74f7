/*
 * Picks the frame of the 10 × 10 sheet that a proportion shows, and copies that cell unscaled into
 * a control's area.
 */
#include "source/editor/panel/Filmstrip.h"

#include <cmath>

namespace filmstrip
{
int frameFor (float proportion) noexcept
{
    // The negated test also catches NaN, which fails every comparison.
    if (! (proportion > 0.0f)) // zero, negative or NaN
        return 0;

    // For example, 0.001 × 99 = 0.099 rounds up to frame 1, and any proportion of 1 or above
    // clamps to frame 99.
    const float scaled = std::ceil (proportion * (float) lastFrame);
    return scaled >= (float) lastFrame ? lastFrame : (int) scaled;
}

juce::Rectangle<int> cellOf (int frame, int cellWidth, int cellHeight) noexcept
{
    // For example, frame 23 in 102 × 105 cells lies in column 3, row 2, at x 306, y 210.
    return { (frame % columns) * cellWidth, (frame / columns) * cellHeight, cellWidth, cellHeight };
}

void drawCell (juce::Graphics& g, const juce::Image& sheet, juce::Rectangle<int> area, float proportion)
{
    const auto cell = cellOf (frameFor (proportion), area.getWidth(), area.getHeight());
    g.drawImage (sheet, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                 cell.getX(), cell.getY(), cell.getWidth(), cell.getHeight(), false);
}
} // namespace filmstrip
