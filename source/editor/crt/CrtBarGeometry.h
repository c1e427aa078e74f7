#pragma once

#include <juce_graphics/juce_graphics.h>

// Where a bar widget draws its value text, its frame and its bar inside the area that JUCE's bar
// slider styles pass to the look-and-feel (the widget's bounds less 1 on every side). v is the
// normalised value, 0 to 1; all coordinates are whole pixels, products cut toward zero. With
// H2 = max(height − 2, 0) and W2 = width − 2:
namespace crt
{
struct BarGeometry
{
    juce::Rectangle<int> textArea, frame, bar;
};

// Horizontal, the text in the top two thirds, its top at 6 whatever the area's y:
// T = H2 − floor(H2 / 3); text (x + 1, 6, max(W2, 0), T); top = min(height − 16, T + 1);
// F = max(height − 16 − (T + 1), 0) + 5; frame (x + 11, top − 5, max(W2, 20) − 20, F);
// L = max(W2, 40) − 40; bar (x + 21, top + 5, min(L, trunc(v L)), max(F, 20) − 20).
BarGeometry wheelBar (juce::Rectangle<int> area, float v) noexcept;

// As the wheel, with y counted in (text at y + 6, top = min(height − 16, y + 1 + T)). A bar
// `fromTheMiddle` grows from the middle of its span: half = floor(L / 2); below 0.5 it is
// min(half, trunc(2 (0.5 − v) (L − half))) long and ends at x + 21 + half, from 0.5 on it is
// min(half, trunc(2 (v − 0.5) (L − half))) long and starts at x + 21 + L − half.
BarGeometry knob1Bar (juce::Rectangle<int> area, float v, bool fromTheMiddle) noexcept;

// Vertical, rising from a fixed bottom: T3 = floor(H2 / 3); text (x + 1, y + 16, max(W2, 0), T3);
// top = min(height − 16, y + 1 + T3); R = height − 16 − (y + 1 + T3);
// frame (x + 61, top + 10, max(W2, 120) − 120, max(R, 10) − 10); M = max(R, 30) − 30;
// length = min(M, trunc(v M)); bar (x + 71, top + 20 + M − length, max(W2, 140) − 140, length).
BarGeometry knob2Bar (juce::Rectangle<int> area, float v) noexcept;
} // namespace crt
