#include "source/editor/crt/CRTComponent.h"

CRTComponent::CRTComponent (PluginProcessor& p)
    : processor (p)
{
    juce::ignoreUnused (processor);
}
