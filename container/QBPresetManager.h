/*
 * Declares the preset store, which listens to the processor state's tree so that presetName keeps
 * following it when the tree is replaced.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "QBFactoryPresets.h"

// The preset store: factory presets, the user preset folder, favourites, loading and saving.
class QBPresetManager : public juce::ValueTree::Listener
{
public:
    static const juce::String extension;            // ".preset"
    static const juce::String presetNameProperty;   // "presetName"

    QBPresetManager (juce::AudioProcessorValueTreeState& apvts, juce::Value& presetPath, juce::File location);
    QBPresetManager (const QBPresetManager& other);
    ~QBPresetManager() override;

    void valueTreeRedirected (juce::ValueTree& tree) override;

    QBFactoryPresets factory;
    juce::Array<juce::File> userFiles;
    juce::PopupMenu userMenu;
    juce::AudioProcessorValueTreeState& apvts;
    // Both refer to shared values: presetPath to the one the processor passes in, presetName to a
    // property of apvts.state.
    juce::Value presetPath;
    juce::Value presetName;
    juce::File userPresetFolder;
    juce::File location;
    juce::StringArray favourites;

private:
    bool listening = false;
};
