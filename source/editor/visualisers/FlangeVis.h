#pragma once

#include "source/editor/visualisers/AnimatedVisualiser.h"

// The Vevar Ovezaz card: a part turning over a static background.
class FlangeVis : public AnimatedVisualiser
{
public:
    explicit FlangeVis (PluginProcessor& processor);

    void paint (juce::Graphics& g) override;

    float getPhase() const noexcept { return phase; }

    // phase + 0.001 + 0.0065 × wheel, wrapped: even at wheel 0 it turns, once in 6283 frames
    // (about 251 s).
    static float nextPhase (float phase, float wheel) noexcept;

    // Places the turning part in (365, 0, 596, 590), fitted with its proportions kept and centred,
    // then turns it by the phase about that rectangle's centre (663, 295), clockwise on screen.
    static juce::AffineTransform partTransform (juce::Rectangle<float> partBounds, float phase) noexcept;

private:
    void advance (float wheel) override { phase = nextPhase (phase, wheel); }

    float phase = 0.0f;
    const juce::Image background, part;
};
