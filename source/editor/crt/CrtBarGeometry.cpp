/*
 * Turns a bar widget's area and normalised value into whole-pixel rectangles for its value text,
 * frame and bar. The wheel and knob 1 share one horizontal layout that differs only in where the
 * text row starts, with knob 1 optionally re-centring its bar. Knob 2 uses a vertical layout whose
 * bar keeps its bottom edge fixed as the value changes.
 */
#include "source/editor/crt/CrtBarGeometry.h"

#include <algorithm>

namespace crt
{
namespace
{
// The frame and a bar growing from the left, under a text area of height T. The text's row
// starts at `rowY`: 0 for the wheel, whatever its area's y, and the area's y for knob 1.
BarGeometry horizontalBar (juce::Rectangle<int> area, int rowY, int T, int barLength)
{
    const int x = area.getX(), width = area.getWidth(), height = area.getHeight();
    const int W2 = width - 2;
    // The clamp keeps the frame from starting below height − 16 when the row sits low; F then
    // bottoms out at 5.
    const int top = std::min (height - 16, rowY + 1 + T);
    const int F = std::max (height - 16 - (rowY + 1 + T), 0) + 5;

    // The max terms keep widths and the bar's height from going negative in a small area: a width
    // under 20 gives a frame width of 0.
    return { { x + 1, rowY + 6, std::max (W2, 0), T },
             { x + 11, top - 5, std::max (W2, 20) - 20, F },
             { x + 21, top + 5, barLength, std::max (F, 20) - 20 } };
}

int horizontalSpan (juce::Rectangle<int> area) noexcept { return std::max (area.getWidth() - 2, 40) - 40; }

int textHeight (juce::Rectangle<int> area) noexcept
{
    const int H2 = std::max (area.getHeight() - 2, 0);
    // Rounds the text's share up: H2 = 100 gives 100 − 33 = 67.
    return H2 - H2 / 3;
}
} // namespace

BarGeometry wheelBar (juce::Rectangle<int> area, float v) noexcept
{
    const int L = horizontalSpan (area);
    // The min caps a value just over 1 at the full span; for L = 300 and v = 0.5 the bar is 150
    // long.
    return horizontalBar (area, 0, textHeight (area), std::min (L, (int) (v * (float) L)));
}

BarGeometry knob1Bar (juce::Rectangle<int> area, float v, bool fromTheMiddle) noexcept
{
    const int L = horizontalSpan (area);
    auto geometry = horizontalBar (area, area.getY(), textHeight (area), std::min (L, (int) (v * (float) L)));

    if (fromTheMiddle)
    {
        const int half = L / 2;
        const int start = area.getX() + 21;
        auto& bar = geometry.bar;

        if (v < 0.5f)
        {
            // Example, L = 100: v = 0.25 gives a bar of 25 from start + 25 to start + 50. With an
            // odd L = 101, a full-scale bar on either side is 50 long, leaving a one-pixel gap at
            // the middle.
            const int length = std::min (half, (int) (2.0f * (0.5f - v) * (float) (L - half)));
            bar = { start + half - length, bar.getY(), length, bar.getHeight() };
        }
        else
        {
            const int length = std::min (half, (int) (2.0f * (v - 0.5f) * (float) (L - half)));
            bar = { start + L - half, bar.getY(), length, bar.getHeight() };
        }
    }

    return geometry;
}

BarGeometry knob2Bar (juce::Rectangle<int> area, float v) noexcept
{
    const int x = area.getX(), y = area.getY(), width = area.getWidth(), height = area.getHeight();
    const int H2 = std::max (height - 2, 0), W2 = width - 2;
    const int T3 = H2 / 3;
    const int top = std::min (height - 16, y + 1 + T3);
    const int R = height - 16 - (y + 1 + T3);
    const int M = std::max (R, 30) - 30;
    // The bar's bottom stays at top + 20 + M; with M = 100, v = 0.5 gives a 50-high bar starting
    // at top + 70.
    const int length = std::min (M, (int) (v * (float) M));

    return { { x + 1, y + 16, std::max (W2, 0), T3 },
             { x + 61, top + 10, std::max (W2, 120) - 120, std::max (R, 10) - 10 },
             { x + 71, top + 20 + M - length, std::max (W2, 140) - 140, length } };
}
} // namespace crt
