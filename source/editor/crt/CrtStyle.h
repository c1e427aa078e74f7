#pragma once

#include "source/editor/crt/CrtShadow.h"

// The phosphor look of the CRT screen: its colours, all derived from JUCE's standard green and
// black, and the glows behind its text, frames and bars.
namespace crt
{
namespace colours
{
// All text, frame outlines and bars.
const juce::Colour phosphor = juce::Colours::green.brighter (0.2f);         // 0xff2a952a
// Behind the glass.
const juce::Colour screen = juce::Colours::green.darker (0.9f).withAlpha (0.4f); // 0x66004300
} // namespace colours

// The one record that the screen, each bar and each switch build their glows from.
struct ShadowSettings
{
    int radius = 10;
    float glowOpacity = 0.5f;
    float innerGlowOpacity = 0.8f;
    float darkEdgeOpacity = 0.6f;
};

// A green halo of the settings' radius.
DropShadow makeGlow (const ShadowSettings& settings);
// A tight dark rim of one pixel that separates a shape from its halo.
DropShadow makeDarkEdge (const ShadowSettings& settings);
// Green light from the edges inwards.
InnerShadow makeInnerGlow (const ShadowSettings& settings);

// Text glows and has a dark edge.
struct TextGlow
{
    explicit TextGlow (const ShadowSettings& settings)
        : glow (makeGlow (settings)), darkEdge (makeDarkEdge (settings)) {}

    DropShadow glow, darkEdge;
};

// Frame outlines and bars also glow inwards.
struct ShapeGlow
{
    explicit ShapeGlow (const ShadowSettings& settings)
        : glow (makeGlow (settings)), darkEdge (makeDarkEdge (settings)), innerGlow (makeInnerGlow (settings)) {}

    DropShadow glow, darkEdge;
    InnerShadow innerGlow;
};

constexpr float captionHeight = 36.0f;
constexpr float captionKerning = 0.075f;

// The screen's dot-matrix face at a height, with an extra kerning (a share of the height).
juce::Font font (float height, float kerning = 0.0f);
} // namespace crt
