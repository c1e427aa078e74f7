/*
 * Plays a turning silhouette from a sprite sheet over a still background. Each frame the phase
 * grows by a wheel-dependent step, spriteFrame maps it to a cell index and spriteCell to that
 * cell's rectangle. advance reports a frame only when the cell changes, and getMovingLayer lays
 * the cell through a TransformedLayer keyed by the frame index.
 */
#include "source/editor/visualisers/NimbraVis.h"

#include "source/editor/Pictures.h"

#include "BinaryData.h"

#include <cmath>

NimbraVis::NimbraVis (PluginProcessor& processor)
    : AnimatedVisualiser (processor),
      background (pictures::onFirstUse (BinaryData::Notches_crt_new_png, BinaryData::Notches_crt_new_pngSize)),
      sheet (pictures::onFirstUse (BinaryData::rotating_silouette_opt70_png, BinaryData::rotating_silouette_opt70_pngSize))
{
}

bool NimbraVis::advance (float wheel)
{
    const auto shown = spriteCell (phase);
    phase = nextPhase (phase, wheel);
    return spriteCell (phase) != shown;
}

float NimbraVis::nextPhase (float phase, float wheel) noexcept
{
    return advancePhase (phase, 0.02f + 0.06f * wheel);
}

int NimbraVis::framesUntilCellChanges (float phase, float wheel) noexcept
{
    const auto shown = spriteCell (phase);
    int frames = 1;

    // At wheel 0 a step of 0.02 against a cell's 2π / 100 ≈ 0.063 keeps a cell for three or four
    // frames.
    for (phase = nextPhase (phase, wheel); frames < FrameClock::maxFramesAhead && spriteCell (phase) == shown; ++frames)
        phase = nextPhase (phase, wheel);

    return frames;
}

int NimbraVis::spriteFrame (float phase) noexcept
{
    // Phase 3.2 gives trunc(50.9) = 50 and so frame 49.
    return sheetColumns * sheetRows - 1 - (int) (phase * 100.0f / juce::MathConstants<float>::twoPi);
}

juce::Rectangle<int> NimbraVis::spriteCell (float phase) noexcept
{
    const auto frame = spriteFrame (phase);
    const auto column = frame % sheetColumns;
    // Floor and % keep a negative frame negative, so the check below rejects it instead of
    // wrapping into the sheet.
    const auto row = (int) std::floor ((float) frame / (float) sheetColumns);

    if (column < 0 || row < 0 || row >= sheetRows)
        return {};

    return { column * cellWidth, row * cellHeight, cellWidth, cellHeight };
}

void NimbraVis::paintStill (juce::Graphics& g)
{
    background.draw (g, getLocalBounds().toFloat());
}

const MovingLayer* NimbraVis::getMovingLayer (const FramePlacement& where)
{
    const auto& sheetPicture = sheet.get();

    if (! sheetPicture.isValid())
        return nullptr;

    // The cell at its natural size, interpolated where it falls between device pixels; a frame
    // outside the sheet draws nothing.
    const auto cell = spriteCell (phase);
    const auto cellToFrame = juce::AffineTransform::translation (spriteArea (getLocalBounds()).getPosition()).followedBy (where.fromComponent());
    // The key is offset by one so that frame 0 does not get key 0, which sameAs never matches.
    sprite.set (cell.isEmpty() ? layers::TransformedSource() : layers::TransformedSource (sheetPicture, cell, cellToFrame, true),
                where.frame, (juce::uint64) (spriteFrame (phase) + 1));
    return &sprite;
}

juce::Rectangle<float> NimbraVis::spriteArea (juce::Rectangle<int> bounds) noexcept
{
    return juce::Rectangle<float> ((float) cellWidth, (float) cellHeight).withCentre (bounds.toFloat().getCentre());
}

juce::Rectangle<int> NimbraVis::getMovingArea() const
{
    // The sprite's top-left may fall on half pixels, so the area is rounded outwards.
    return spriteArea (getLocalBounds()).getSmallestIntegerContainer();
}
