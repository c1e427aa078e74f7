#pragma once

#include "source/editor/ScaledPicture.h"
#include "source/editor/visualisers/AnimatedVisualiser.h"

// The Vevar Ovezaz card: a part turning over a static background.
class FlangeVis : public AnimatedVisualiser
{
public:
    explicit FlangeVis (PluginProcessor& processor);


    float getPhase() const noexcept { return phase; }

    // The circle that the turning part's rectangle sweeps.
    juce::Rectangle<int> getMovingArea() const override;

    // The part's rectangle turned by the current phase, whole, and the pixels its edges touch. Its
    // visible pixels reach less far, but JUCE steps through a turned picture along each row of
    // what it fills: a row cut short by a smaller area would be sampled a little differently from
    // the same row in a full repaint.
    juce::Rectangle<int> getFrameArea() const override;

    // phase + 0.001 + 0.0065 × wheel, wrapped: even at wheel 0 it turns, once in 6283 frames
    // (about 251 s).
    static float nextPhase (float phase, float wheel) noexcept;

    // Where a part of this size is placed: in (365, 0, 596, 590), fitted with its proportions kept
    // and centred (the 596 x 590 picture fills it exactly).
    static juce::Rectangle<float> partPlacement (juce::Rectangle<float> partBounds) noexcept;

    // The turn by the phase about that rectangle's centre (663, 295), clockwise on screen.
    static juce::AffineTransform partTurn (float phase) noexcept;

private:
    bool advance (float wheel) override;
    void paintStill (juce::Graphics& g) override;
    void paintMoving (juce::Graphics& g) override;

    float phase = 0.0f;
    ScaledPicture background;
    ScaledPicture part;
};
