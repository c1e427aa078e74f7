#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the editor places its children, in design units (editor coordinates), so that the panel
// artwork puts wells, slots and bezels under them. The background is 7 units taller than the
// editor and drawn centred, so editor y is background y - 3.5.
namespace art::layout
{
constexpr int backgroundWidth = 1800;
constexpr int backgroundHeight = 1837;
constexpr float backgroundYOffset = 3.5f;

const juce::Rectangle<float> screen { 170.0f, 117.0f, 1470.0f, 1125.0f };
const juce::Rectangle<float> wheel { 450.0f, 1403.0f, 317.0f, 111.0f };
const juce::Rectangle<float> knobs[] { { 881.0f, 1388.0f, 102.0f, 105.0f },
                                       { 1070.0f, 1388.0f, 102.0f, 105.0f },
                                       { 1261.0f, 1388.0f, 102.0f, 105.0f },
                                       { 1449.0f, 1388.0f, 102.0f, 105.0f } };
const juce::Rectangle<float> switch1 { 175.0f, 1399.0f, 86.0f, 122.0f };
const juce::Rectangle<float> switch2 { 270.0f, 1398.0f, 86.0f, 122.0f };
const juce::Rectangle<float> cardSlot { 558.0f, 1557.0f, 618.0f, 148.0f };
const juce::Rectangle<float> ejectLever { 1181.0f, 1586.0f, 105.0f, 76.0f };

// Filmstrip cells and switch pictures, in pixels.
constexpr int knobWidth = 102, knobHeight = 105;
constexpr int wheelWidth = 317, wheelHeight = 111;
constexpr int switchWidth = 86, switchHeight = 122;
constexpr int insertWidth = 618, insertHeight = 148;
constexpr int ejectWidth = 105, ejectHeight = 76;

// The knobs' pointer sweep: 270 degrees, centred on straight up.
constexpr float knobStartAngle = -0.75f * juce::MathConstants<float>::pi;
constexpr float knobEndAngle = 0.75f * juce::MathConstants<float>::pi;

// The slot's opening inside the insert picture: the insert mask and the empty slot agree on it.
const juce::Rectangle<float> slotOpening { 8.0f, 10.0f, 602.0f, 128.0f };
constexpr float slotCorner = 14.0f;

// The CRT glass inside the screen component (crtMask), and the visualiser cell inside it.
const juce::Rectangle<float> glass { 10.0f, 10.0f, 1450.0f, 1105.0f };
constexpr float glassCorner = 70.0f;
constexpr float glassBulge = 10.0f;
const juce::Rectangle<float> visualiserCell { 67.0f, 61.0f, 1331.0f, 754.0f };
} // namespace art::layout
