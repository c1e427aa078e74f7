#include "source/editor/visualisers/AnimatedVisualiser.h"

#include "source/PluginProcessor.h"

AnimatedVisualiser::AnimatedVisualiser (PluginProcessor& processor)
    : wheelParameter (*processor.getParameterState().getParameter ("WHEEL"))
{
    clock->addListener (this);
}

AnimatedVisualiser::~AnimatedVisualiser()
{
    clock->removeListener (this);
}

void AnimatedVisualiser::tick()
{
    const bool changed = advance (wheelParameter.getValue());

    // Nothing of a hidden picture is on screen; showing it again paints it whole.
    if (! isVisible())
    {
        shownFrameArea.reset();
        return;
    }

    if (! changed)
        return;

    // Outside the old frame's and the new frame's moving layers, every pixel stays as it is.
    const auto bounds = getLocalBounds();
    const auto shownNow = getFrameArea().getIntersection (bounds);
    repaint (shownFrameArea.value_or (getMovingArea()).getUnion (shownNow).getIntersection (bounds));
    shownFrameArea = shownNow;
}

void AnimatedVisualiser::resized()
{
    // A new size is painted whole, and the frame areas follow the size.
    shownFrameArea.reset();
}

float AnimatedVisualiser::deviceScale() const
{
    const auto scale = juce::Component::getApproximateScaleFactorForComponent (this);
    return scale > 0.0f ? scale : 1.0f;
}
