#include "source/editor/visualisers/AnimatedVisualiser.h"

#include "source/PluginProcessor.h"

AnimatedVisualiser::AnimatedVisualiser (PluginProcessor& processor)
    : wheelParameter (*processor.getParameterState().getParameter ("WHEEL"))
{
    startTimer (frameIntervalMs);
}

AnimatedVisualiser::~AnimatedVisualiser()
{
    stopTimer();
}

void AnimatedVisualiser::tick()
{
    advance (wheelParameter.getValue());
    repaint (getMovingArea().getIntersection (getLocalBounds()));
}
