#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A card picture on the CRT screen. It repaints often (25 times a second for the animated ones),
// and JUCE would repaint everything under it each time: the frame, the editor's panel picture, the
// screen's glass and frame, and the picture's own still layers. So the picture is opaque and
// paints that backdrop itself, from an image kept at the device resolution: each ancestor's own
// painting (not their other children: none lies under the picture) and then its still layers,
// rendered once per scale and position. The animated pictures lay their moving layer over a copy
// of that backdrop themselves, once per frame and only where it can land, so that any repaint,
// whatever its area, copies the same pixels: a frame costs that, one copy and the screen's
// scanlines over it.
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
    virtual void paintMoving (juce::Graphics&) {}

    // A moving layer that the picture lays over its backdrop itself, once per frame, into a copy
    // of the backdrop that a repaint then only copies (see layers::blendTransformed): a part of a
    // premultiplied ARGB picture and the transform from its pixels to this component's units.
    struct MovingLayer
    {
        const juce::Image* picture = nullptr;
        juce::Rectangle<int> part;
        juce::AffineTransform toLocal;
        bool interpolate = true;
        juce::Rectangle<int> within; // where in this component it can land (all of it when empty)

        bool operator== (const MovingLayer& other) const noexcept
        {
            return picture == other.picture && part == other.part && toLocal == other.toLocal
                && interpolate == other.interpolate && within == other.within;
        }
    };

    // The moving layer at `scale` device pixels per unit, if the picture has one.
    virtual MovingLayer getMovingLayer (float /*scale*/) { return {}; }

private:
    void renderBackdrop (float scale, juce::Point<float> offset);
    void composeFrame (float scale, juce::Point<float> offset);

    juce::Image backdrop;
    juce::Image frame;               // the backdrop with the moving layer over it
    MovingLayer frameLayer;          // the layer that `frame` holds
    juce::Rectangle<int> frameArea;  // the frame's pixels that differ from the backdrop's
    float backdropScale = 0.0f;
    juce::Point<float> backdropOrigin; // the picture's origin in its top-level component
    juce::Rectangle<int> backdropBounds;
    int backdropRenders = 0;
};
