#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's pictures: decoded once through JUCE's image cache when their owner is built, and
// held as software images so that painting is a plain copy of pixels.
namespace pictures
{
// The software image of a compiled-in picture. Its pixels are shared with JUCE's image cache (a
// software conversion of a software image is the same image), so they must never be changed.
juce::Image load (const char* data, int size);

// A private copy of the picture, for pictures that are faded or drawn through a mask: their
// pixels belong to the owner alone, and nothing done to them reaches the shared cache.
juce::Image loadPrivate (const char* data, int size);

// Every pixel's alpha multiplied by `amount`, on a private copy.
juce::Image faded (const juce::Image& picture, float amount);

// The smallest rectangle that holds every pixel of the picture that is not fully transparent.
juce::Rectangle<int> contentBounds (const juce::Image& picture);

// Draws `picture` at its natural size, centred in `area`, only where the alpha of `mask` (its
// top-left corner at `maskOrigin`) is opaque. An invalid picture or mask draws nothing: JUCE's
// clip to an image does not accept a null image.
void drawThroughMask (juce::Graphics& g, const juce::Image& picture, const juce::Image& mask,
                      juce::Point<int> maskOrigin, juce::Rectangle<int> area);
} // namespace pictures
