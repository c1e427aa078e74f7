#pragma once

#include "source/editor/ScaledPicture.h"
#include "source/editor/visualisers/AnimatedVisualiser.h"
#include "source/editor/visualisers/LayerBlend.h"

#include <optional>

// The Vevar Ovezaz card: a part turning over a static background.
class FlangeVis : public AnimatedVisualiser
{
public:
    explicit FlangeVis (PluginProcessor& processor);

    float getPhase() const noexcept { return phase; }

    // The square around the circle that the part's visible pixels sweep as it turns (and the
    // pixels that sampling them reaches): the part's clear corners never change the picture.
    juce::Rectangle<int> getMovingArea() const override;

    // phase + 0.001 + 0.0065 × wheel, wrapped: even at wheel 0 it turns, once in 6283 frames
    // (about 251 s).
    static float nextPhase (float phase, float wheel) noexcept;

    // Where a part of this size is placed: in (365, 0, 596, 590), fitted with its proportions kept
    // and centred (the 596 x 590 picture fills it exactly).
    static juce::Rectangle<float> partPlacement (juce::Rectangle<float> partBounds) noexcept;

    // The turn by the phase about that rectangle's centre (663, 295), clockwise on screen.
    static juce::AffineTransform partTurn (float phase) noexcept;

    // The part turned at the device resolution, laid only in the disc that its visible pixels
    // sweep (and the pixels that sampling them reaches): the rest of its square stays clear.
    class TurnedLayer : public MovingLayer
    {
    public:
        void set (layers::TransformedSource turned, juce::Point<float> centre, float radius, juce::Rectangle<int> frame);

        juce::Range<int> getRows() const override { return area.getVerticalRange(); }
        Span getSpan (int row) const override;
        void lay (int row, juce::Range<int> columns, juce::PixelARGB* pixels) const override;

    private:
        layers::TransformedSource source;
        juce::Point<float> discCentre;
        float discRadius = 0.0f;
        juce::Rectangle<int> area;
    };

private:
    bool advance (float wheel) override;
    void paintStill (juce::Graphics& g) override;
    const MovingLayer* getMovingLayer (const FramePlacement& where) override;

    // How far the part's visible pixels lie from its centre, in its own pixels, found on first use.
    float getContentRadius() const;

    // How far from the centre of its rectangle the turning part can change pixels, in units, at
    // `scale` device pixels per unit: its visible pixels' reach and that of sampling them.
    float reachAt (float scale) const;

    float phase = 0.0f;
    mutable std::optional<float> contentRadius;
    ScaledPicture background;
    ScaledPicture part;
    TurnedLayer turned;
};
