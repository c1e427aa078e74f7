#pragma once

#include "source/editor/ScaledPicture.h"
#include "source/editor/visualisers/AnimatedVisualiser.h"

// The Vevar Ovezaz card: a part turning over a static background.
class FlangeVis : public AnimatedVisualiser
{
public:
    explicit FlangeVis (PluginProcessor& processor);


    float getPhase() const noexcept { return phase; }

    // The circle that the turning part sweeps.
    juce::Rectangle<int> getMovingArea() const override;

    // phase + 0.001 + 0.0065 × wheel, wrapped: even at wheel 0 it turns, once in 6283 frames
    // (about 251 s).
    static float nextPhase (float phase, float wheel) noexcept;

    // Where a part of this size is placed: in (365, 0, 596, 590), fitted with its proportions kept
    // and centred (the 596 x 590 picture fills it exactly).
    static juce::Rectangle<float> partPlacement (juce::Rectangle<float> partBounds) noexcept;

    // The turn by the phase about that rectangle's centre (663, 295), clockwise on screen.
    static juce::AffineTransform partTurn (float phase) noexcept;

private:
    void advance (float wheel) override { phase = nextPhase (phase, wheel); }
    void paintStill (juce::Graphics& g) override;
    void paintMoving (juce::Graphics& g) override;

    float phase = 0.0f;
    ScaledPicture background;
    ScaledPicture part;
};
