#pragma once

#include "source/editor/ScaledPicture.h"
#include "source/editor/visualisers/FollowingVisualiser.h"

class PluginProcessor;

// The Zozad Oziro Dorod card: a peacock with two faded ghost copies that move apart as the wheel
// and the first knob widen the image.
class MicroShiftVis : public FollowingVisualiser
{
public:
    // Where the peacock and its copies are drawn: 596 × 590 from y 219, whatever the picture's own
    // proportions, so it runs 55 below the bottom edge.
    static constexpr int layerWidth = 596, layerHeight = 590, layerTop = 219;

    explicit MicroShiftVis (PluginProcessor& processor);


    double getAmount() const noexcept { return getFollowedValue(); }

    // wheel × knob 1, in single precision.
    static double amountFor (float wheel, float knob1) noexcept;

    // How far each copy sits from the peacock: trunc(half × amount), half = width / 2 (integer).
    static int shiftFor (int width, double amount) noexcept;

private:
    void paintStill (juce::Graphics& g) override;
    void paintMoving (juce::Graphics& g) override;

    ScaledPicture background, peacock, fadedPeacock;
};
