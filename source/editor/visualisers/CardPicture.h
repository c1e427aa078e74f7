#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A card picture on the CRT screen. It repaints often (25 times a second for the animated ones),
// and JUCE would repaint everything under it each time: the frame, the editor's panel picture, the
// screen's glass and frame, and the picture's own still layers. So the picture is opaque and
// paints that backdrop itself, from an image kept at the device resolution: each ancestor's own
// painting (not their other children: none lies under the picture) and then its still layers,
// rendered once per scale and position. A frame then costs one copy, the moving layers and the
// screen's scanlines over them.
class CardPicture : public juce::Component
{
public:
    void paint (juce::Graphics& g) final;

    // How many times the backdrop was rendered (once per scale and position).
    int getBackdropRenderCount() const noexcept { return backdropRenders; }

protected:
    CardPicture();

    // Layers that never move, painted into the backdrop.
    virtual void paintStill (juce::Graphics&) {}

    // Layers that move, painted over the backdrop on every repaint.
    virtual void paintMoving (juce::Graphics& g) = 0;

private:
    void renderBackdrop (float scale, juce::Point<float> offset);

    juce::Image backdrop;
    float backdropScale = 0.0f;
    juce::Point<float> backdropOrigin; // the picture's origin in its top-level component
    juce::Rectangle<int> backdropBounds;
    int backdropRenders = 0;
};
