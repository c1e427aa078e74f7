#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's typefaces, each created once per process from the compiled-in font. Fonts are
// built from the typeface object itself: a typeface loaded from memory is not registered under
// its name on Linux, so a font that names it would fall back to another face.
namespace typefaces
{
// Inter Medium is the container's (QBAssets::interMedium): one typeface for the whole editor.
juce::Typeface::Ptr interBold();

// The dot-matrix face of every text on the CRT screen.
juce::Typeface::Ptr checkbook();

// A font of the typeface at `height` with the extra kerning `kerning` (a share of the height).
juce::Font font (const juce::Typeface::Ptr& typeface, float height, float kerning);
} // namespace typefaces
