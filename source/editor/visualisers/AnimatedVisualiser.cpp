#include "source/editor/visualisers/AnimatedVisualiser.h"

#include "source/PluginProcessor.h"

AnimatedVisualiser::AnimatedVisualiser (PluginProcessor& processor)
    : wheelParameter (*processor.getParameterState().getParameter ("WHEEL"))
{
    clock->addListener (this, *this);
}

AnimatedVisualiser::~AnimatedVisualiser()
{
    clock->removeListener (this);
}

void AnimatedVisualiser::tick()
{
    if (advance (wheelParameter.getValue()))
        frameChanged();
}

float AnimatedVisualiser::deviceScale() const
{
    const auto scale = juce::Component::getApproximateScaleFactorForComponent (this);
    return scale > 0.0f ? scale : 1.0f;
}
