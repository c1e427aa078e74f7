#pragma once

#include "source/editor/ScaledPicture.h"
#include "source/editor/visualisers/AnimatedVisualiser.h"

// The Singularity card: a layer sheared back and forth about its middle line over a star field.
class SingularityVis : public AnimatedVisualiser
{
public:
    explicit SingularityVis (PluginProcessor& processor);


    struct Swing
    {
        float offset = 0.0f;
        float direction = 1.0f;
    };

    Swing getSwing() const noexcept { return swing; }

    // What the sheared layer covers at the widest swing.
    juce::Rectangle<int> getMovingArea() const override;

    // offset + (0.0001 + 0.00018 × wheel) × direction × 10, turning back once |offset| passes
    // 0.5: it swings between about −0.5 and 0.5, overshooting by at most one step.
    static Swing nextSwing (Swing swing, float wheel) noexcept;

    // The horizontal shear about the middle line: (x, y) goes to (x + offset × (y − height / 2), y).
    static juce::AffineTransform shear (float offset, float height) noexcept;

private:
    void advance (float wheel) override { swing = nextSwing (swing, wheel); }
    void paintStill (juce::Graphics& g) override;
    void paintMoving (juce::Graphics& g) override;

    ScaledPicture stars, frame, layer;
    const juce::Rectangle<int> layerContent; // in the layer picture's pixels
    Swing swing;
};
