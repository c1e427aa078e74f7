#include "source/PluginEditor.h"

#include "source/PluginProcessor.h"

PluginEditor::PluginEditor (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      pluginProcessor (p)
{
    setSize (designWidth, designHeight);
}

void PluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1c1d1f));
    g.setColour (juce::Colour (0xff7dff9a));
    g.setFont (96.0f);
    g.drawText ("Nimbra - card " + juce::String (pluginProcessor.getDSPSelection()), getLocalBounds(), juce::Justification::centred);
}
