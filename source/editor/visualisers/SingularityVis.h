#pragma once

#include "source/editor/ScaledPicture.h"
#include "source/editor/visualisers/AnimatedVisualiser.h"

#include <optional>
#include <vector>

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

    // The layer at the device resolution, sheared: each row of the frame is a row of the layer
    // moved sideways by whole pixels (the nearest pixel), so a row whose source row and shift stay
    // as they were needs no new pixels. At slow swings most rows keep theirs from frame to frame.
    class ShearedLayer : public MovingLayer
    {
    public:
        // `picture` is premultiplied ARGB with `rowContent` the columns of each of its rows that are
        // not clear; `toFrame` takes its pixels to the frame's and only moves rows sideways.
        void set (const juce::Image& picture, const std::vector<juce::Range<int>>& rowContent, const juce::AffineTransform& toFrame,
                  juce::Rectangle<int> frame);

        juce::Range<int> getRows() const override { return rows; }
        Span getSpan (int row) const override;
        void lay (int row, juce::Range<int> columns, juce::PixelARGB* pixels) const override;

        // The layer's row drawn in a frame row (maybe outside the layer), and how far the frame's
        // columns lie from the layer's (layer column = frame column + shift), as JUCE's nearest
        // pixel takes them.
        int sourceRow (int row) const noexcept;
        int shift (int row) const noexcept;

    private:
        juce::Image picture;
        const std::vector<juce::Range<int>>* content = nullptr;
        juce::AffineTransform fromFrame;
        juce::Range<int> rows, columns;
    };

private:
    bool advance (float wheel) override;
    void paintStill (juce::Graphics& g) override;
    const MovingLayer* getMovingLayer (const FramePlacement& where) override;

    juce::Rectangle<int> getLayerContent() const;
    juce::Rectangle<int> areaAtSwing (float offset) const;

    ScaledPicture stars, frame, layer;
    mutable std::optional<juce::Rectangle<int>> layerContent; // in the layer picture's pixels, found on first use
    std::vector<juce::Range<int>> scaledRowContent;           // of the layer at the device resolution
    int scaledRowContentResamples = -1;                        // the resampling it was found for
    ShearedLayer sheared;
    Swing swing;
};
