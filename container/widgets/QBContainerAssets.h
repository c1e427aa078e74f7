#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The container's pictures and typefaces from its compiled-in catalogue.
namespace QBContainerAssets
{
// A catalogue picture as a software image, decoded once per process by JUCE's image cache; an
// invalid image when the data does not decode.
juce::Image image (const char* data, int size);

// The Inter faces the container draws with. Each is made once per process: a typeface loaded from
// memory cannot be found again by its name on Linux, so fonts are built from these objects.
juce::Typeface::Ptr interLight();
juce::Typeface::Ptr interLightItalic();
juce::Typeface::Ptr interMedium();
} // namespace QBContainerAssets
