#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The factory presets as the preset manager holds them: names, menu and XML texts, index for index.
struct QBFactoryPresets
{
    juce::StringArray names;
    juce::PopupMenu menu;
    juce::StringArray xml;

    // The "presetName" attribute of the preset at index (parsed anew on every call).
    juce::String getFactoryPresetName (int index) const;

    // The preset at index as a parameter-state tree; invalid outside 0..N-1.
    juce::ValueTree getFactoryPreset (int index) const;

    // The name inside a key: the key without "$FACTORY/" and ".preset", taken by position.
    static juce::String getFactoryName (const juce::String& key);

    // The key of a factory preset: "$FACTORY/" + name + ".preset".
    static juce::String makeFactoryKey (const juce::String& name);

    bool isFactoryLoaded (const juce::String& key) const;
    int getFactoryIndex (const juce::String& key) const;

    // A key names a factory preset only when it carries the prefix and its name is a factory name.
    bool isFactoryKey (const juce::String& key) const;

    static const juce::String keyPrefix;   // "$FACTORY"
};
