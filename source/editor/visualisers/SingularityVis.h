#pragma once

#include "source/editor/ScaledPicture.h"
#include "source/editor/visualisers/AnimatedVisualiser.h"

#include <optional>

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

    // What it covers at the current swing.
    juce::Rectangle<int> getFrameArea() const override;

    // offset + (0.0001 + 0.00018 × wheel) × direction × 10, turning back once |offset| passes
    // 0.5: it swings between about −0.5 and 0.5, overshooting by at most one step.
    static Swing nextSwing (Swing swing, float wheel) noexcept;

    // The horizontal shear about the middle line: (x, y) goes to (x + offset × (y − height / 2), y).
    static juce::AffineTransform shear (float offset, float height) noexcept;

private:
    bool advance (float wheel) override;
    void paintStill (juce::Graphics& g) override;
    MovingLayer getMovingLayer (float scale) override;

    juce::Rectangle<int> getLayerContent() const;
    juce::Rectangle<int> areaAtSwing (float offset) const;

    ScaledPicture stars, frame, layer;
    mutable std::optional<juce::Rectangle<int>> layerContent; // in the layer picture's pixels, found on first use
    Swing swing;
};
