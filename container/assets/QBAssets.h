#pragma once

#include <juce_graphics/juce_graphics.h>

// The container's typefaces and pictures, from the compiled-in catalogues.
namespace QBAssets
{
// Each typeface is made once per process. A typeface loaded from memory cannot be found again by
// its name on Linux, so fonts are built from these objects.
juce::Typeface::Ptr interMedium();
juce::Typeface::Ptr interLight();
juce::Typeface::Ptr interLightItalic();
juce::Typeface::Ptr interBold();

// A catalogue picture as a software image with an alpha channel; invalid when it cannot be decoded.
juce::Image image (const char* data, int size);
} // namespace QBAssets
