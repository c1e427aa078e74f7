/*
 * Builds the screen's three glows from one settings record, and gives the dot-matrix face; each
 * call makes a new shadow, whose rendered images are shared through the process's store with any
 * shadow of equal parameters.
 */
#include "source/editor/crt/CrtStyle.h"

#include "source/editor/Typefaces.h"

namespace crt
{
DropShadow makeGlow (const ShadowSettings& settings)
{
    return DropShadow ({ juce::Colours::green.withAlpha (settings.glowOpacity), settings.radius, {}, 0 });
}

DropShadow makeDarkEdge (const ShadowSettings& settings)
{
    // The rim's blur stays at one logical pixel, whatever radius the settings give the glow.
    return DropShadow ({ juce::Colours::black.withAlpha (settings.darkEdgeOpacity), 1, {}, 0 });
}

InnerShadow makeInnerGlow (const ShadowSettings& settings)
{
    return InnerShadow ({ juce::Colours::green.withAlpha (settings.innerGlowOpacity), settings.radius, {}, 0 });
}

juce::Font font (float height, float kerning)
{
    return typefaces::font (typefaces::checkbook(), height, kerning);
}
} // namespace crt
