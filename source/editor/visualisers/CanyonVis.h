#pragma once

#include "source/editor/ScaledPicture.h"
#include "source/editor/visualisers/FollowingVisualiser.h"

class PluginProcessor;

// The Canyon card: a zoom into the picture that follows the wheel (the room's size).
class CanyonVis : public FollowingVisualiser
{
public:
    explicit CanyonVis (PluginProcessor& processor);


    double getScale() const noexcept { return getFollowedValue(); }

    // 0.5 + 0.5 × wheel, in single precision.
    static double scaleForWheel (float wheel) noexcept;

    // The bottom-right part of a width × height picture, scale times its size, less a 2-pixel
    // border: (trunc(W − sW) + 2, trunc(H − sH) + 2, max(trunc(sW) − 4, 0), max(trunc(sH) − 4, 0)).
    static juce::Rectangle<int> sourceArea (int width, int height, double scale) noexcept;

private:
    void paintMoving (juce::Graphics& g) override;

    ScaledPicture picture;
};
