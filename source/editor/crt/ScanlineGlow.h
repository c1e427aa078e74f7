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

    // The glow of `scanlines` centred on `glass`, cut to what falls on it, taken from JUCE's image
    // cache when it holds it and put there when not. Message thread only.
    static ScanlineGlow make (const juce::Image& scanlines, juce::Rectangle<int> glass);

    // The same glow, always made and never cached: for any thread.
    static ScanlineGlow render (const juce::Image& scanlines, juce::Rectangle<int> glass);

    // Puts a glow made by `render` into JUCE's image cache, where `make` looks for it. Message
    // thread only.
    static void offerToCache (const ScanlineGlow& glow, const juce::Image& scanlines, juce::Rectangle<int> glass);

    void draw (juce::Graphics& g);

    juce::Image image;
    juce::Point<float> topLeft; // where the image is drawn, at its natural size

private:
    ScaledPicture scaled;
};
