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
    advance (wheelParameter.getValue());
    repaint (getMovingArea().getIntersection (getLocalBounds()));
}
