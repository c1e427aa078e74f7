#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where the screen puts its widgets, captions and pictures, in its own coordinates.
namespace crt
{
// The cell that every card picture and the frame picture fill.
const juce::Rectangle<int> visualiserCell { 67, 61, 1331, 754 };

struct Layout
{
    juce::Rectangle<int> bypassSwitch, modeSwitch;
    std::array<juce::Rectangle<int>, 5> bars;     // wheel, knob 1 .. knob 4
    std::array<juce::Rectangle<int>, 5> captions; // the same order
};

// Sliced from the bounds, each slice taking at most what is left. The control row is the bottom
// min(H, 240) moved up by 20; across it from the left: a margin of 20, the two switch cells of 100,
// a gap of 70, the wheel column 320, a gap of 70, knob 1's column 160 (its caption 20 wider on
// each side), a gap of 50, then knobs 2 to 4 at 160 with gaps of 20. Captions run from
// trunc(0.75 × row height + row top − 20) to the bottom of the row; every bar widget starts 18
// above the higher of caption and row and is (caption top − row top) + 36 high, the two horizontal
// bars 13 wider than their captions on each side, the vertical ones 3 wider than their columns.
// At 1470 × 1125: switches at 20 and 120 (865, 100 × 240), captions from 1025, bars from 847.
Layout layoutFor (juce::Rectangle<int> bounds) noexcept;

// A rectangle inside which the mask is fully opaque, so that clipping to it changes nothing there:
// the rows whose opaque run is within `cornerAllowance` of the widest, cut to the run they all
// share. The glass is convex, so each row's opaque pixels form one run. Empty for an invalid mask.
juce::Rectangle<int> opaqueInterior (const juce::Image& mask, int cornerAllowance = 80);

// The captions under the five bars for a card (wheel, knob 1 .. knob 4); "<-->" for no card.
const std::array<const char*, 5>& captionsFor (int card) noexcept;
} // namespace crt
