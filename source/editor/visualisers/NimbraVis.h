#pragma once

#include "source/editor/ScaledPicture.h"
#include "source/editor/visualisers/AnimatedVisualiser.h"
#include "source/editor/visualisers/LayerBlend.h"

// The Notches card: a silhouette turning on the spot, played from a sheet of 10 x 10 cells.
class NimbraVis : public AnimatedVisualiser
{
public:
    static constexpr int sheetColumns = 10, sheetRows = 10;
    static constexpr int cellWidth = 196, cellHeight = 415;

    explicit NimbraVis (PluginProcessor& processor);

    float getPhase() const noexcept { return phase; }

    // The sprite's cell, centred.
    juce::Rectangle<int> getMovingArea() const override;

    // phase + 0.02 + 0.06 × wheel, wrapped: a turn takes 314 frames (12.6 s) at wheel 0 and 79
    // frames (3.1 s) at wheel 1.
    static float nextPhase (float phase, float wheel) noexcept;

    // Frame 99 − trunc(phase × 100 / 2π): the sheet plays from its last cell backwards as the
    // phase grows (cell 99 at phase 0, cell 0 just below 2π).
    static int spriteFrame (float phase) noexcept;

    // In how many frames from this phase, at this wheel, the cell first changes: stepped as the
    // frames step, at most FrameClock::maxFramesAhead.
    static int framesUntilCellChanges (float phase, float wheel) noexcept;

    // The frame's cell in the sheet, row-major (column = frame mod 10, row = floor(frame / 10));
    // empty when the frame lies outside the sheet.
    static juce::Rectangle<int> spriteCell (float phase) noexcept;

    // Where the sprite is drawn: at its natural size, centred in the bounds (top-left at 567.5,
    // 169.5 in the design's cell).
    static juce::Rectangle<float> spriteArea (juce::Rectangle<int> bounds) noexcept;

private:
    // A cell stands for a hundredth of a turn: at slow speeds several frames in a row show the same
    // cell, and only the first of them repaints.
    bool advance (float wheel) override;
    int framesUntilChangeAt (float wheel) const override { return framesUntilCellChanges (phase, wheel); }
    void paintStill (juce::Graphics& g) override;
    const MovingLayer* getMovingLayer (const FramePlacement& where) override;

    ScaledPicture background;
    const pictures::DecodedOnUse sheet;
    layers::TransformedLayer sprite;
    float phase = 0.0f;
};
