#pragma once

#include "source/editor/visualisers/AnimatedVisualiser.h"

// The Notches card: a silhouette turning on the spot, played from a sheet of 10 x 10 cells.
class NimbraVis : public AnimatedVisualiser
{
public:
    static constexpr int sheetColumns = 10, sheetRows = 10;
    static constexpr int cellWidth = 196, cellHeight = 415;

    explicit NimbraVis (PluginProcessor& processor);

    void paint (juce::Graphics& g) override;

    float getPhase() const noexcept { return phase; }

    // phase + 0.02 + 0.06 × wheel, wrapped: a turn takes 314 frames (12.6 s) at wheel 0 and 79
    // frames (3.1 s) at wheel 1.
    static float nextPhase (float phase, float wheel) noexcept;

    // Frame 99 − trunc(phase × 100 / 2π): the sheet plays from its last cell backwards as the
    // phase grows (cell 99 at phase 0, cell 0 just below 2π).
    static int spriteFrame (float phase) noexcept;

    // The frame's cell in the sheet, row-major (column = frame mod 10, row = floor(frame / 10));
    // empty when the frame lies outside the sheet.
    static juce::Rectangle<int> spriteCell (float phase) noexcept;

private:
    void advance (float wheel) override { phase = nextPhase (phase, wheel); }

    const juce::Image background, sheet;
    float phase = 0.0f;
};
