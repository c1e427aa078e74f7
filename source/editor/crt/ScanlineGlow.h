#pragma once

#include "source/editor/ScaledPicture.h"

// The faint line structure laid over the whole CRT screen: the scanline picture stretched to twice
// its width and three times its height, its alpha at a tenth, blurred, and centred on the glass.
// Only its middle falls on the glass, so only that part (and the blur's reach around it) is made;
// it is made when the screen is built (kept a while in JUCE's image cache, like the pictures, for
// the next screen), and a paint only draws it.
struct ScanlineGlow
{
    static constexpr int widthFactor = 2, heightFactor = 3;
    static constexpr float alpha = 0.1f;
    static constexpr float blurRadius = 2.0f;

    // The glow of `scanlines` centred on `glass`, cut to what falls on it: taken from JUCE's image
    // cache when it was made before, else made and kept there. The message thread, as the cache.
    static ScanlineGlow make (const juce::Image& scanlines, juce::Rectangle<int> glass);

    // The same glow made without the cache, on any thread; keepInCache() then hands it to the cache
    // on the message thread, where make() finds it.
    static ScanlineGlow makeUncached (const juce::Image& scanlines, juce::Rectangle<int> glass);
    void keepInCache (const juce::Image& scanlines, juce::Rectangle<int> glass) const;

    void draw (juce::Graphics& g);

    juce::Image image;
    juce::Point<float> topLeft; // where the image is drawn, at its natural size

private:
    // Where the glow lies and its image, made or taken from the cache.
    static ScanlineGlow build (const juce::Image& scanlines, juce::Rectangle<int> glass, bool useCache);
    static juce::int64 cacheKey (const juce::Image& scanlines, juce::Rectangle<int> glass);

    ScaledPicture scaled;
};
