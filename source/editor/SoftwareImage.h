#pragma once

#include <juce_graphics/juce_graphics.h>

// A picture from a compiled-in catalogue, decoded once and held as a software image, so that
// drawing it never waits on a native image's upload or read-back.
inline juce::Image loadSoftwareImage (const void* data, int size)
{
    return juce::SoftwareImageType().convert (juce::ImageCache::getFromMemory (data, size));
}
