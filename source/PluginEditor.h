#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PluginProcessor;

// The product's editor, laid out at its design size of 1800 x 1830 and scaled by the frame.
class PluginEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int designWidth = 1800;
    static constexpr int designHeight = 1830;

    explicit PluginEditor (PluginProcessor& processor);

    void paint (juce::Graphics& g) override;

private:
    PluginProcessor& pluginProcessor;
};
