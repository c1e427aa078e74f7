#pragma once

#include "source/editor/visualisers/AnimatedVisualiser.h"

// The Singularity card: a layer sheared back and forth about its middle line over a star field.
class SingularityVis : public AnimatedVisualiser
{
public:
    explicit SingularityVis (PluginProcessor& processor);

    void paint (juce::Graphics& g) override;

    struct Swing
    {
        float offset = 0.0f;
        float direction = 1.0f;
    };

    Swing getSwing() const noexcept { return swing; }

    // offset + (0.0001 + 0.00018 × wheel) × direction × 10, turning back once |offset| passes
    // 0.5: it swings between about −0.5 and 0.5, overshooting by at most one step.
    static Swing nextSwing (Swing swing, float wheel) noexcept;

    // The horizontal shear about the middle line: (x, y) goes to (x + offset × (y − height / 2), y).
    static juce::AffineTransform shear (float offset, float height) noexcept;

private:
    void advance (float wheel) override { swing = nextSwing (swing, wheel); }

    const juce::Image stars, frame, layer;
    Swing swing;
};
