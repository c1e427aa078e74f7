#pragma once

#include "container/presets/QBFactoryPresets.h"
#include "container/presets/QBPresetFiles.h"

// The stored preset that the modified marker compares the parameters with: the factory preset of
// the state's name when the key is a factory key, else the preset file that the key names.
//
// It is read once per load, and again only when the key, the name or the file changes (another
// inode, size or modification time): moving a control costs a file status, not a read and a parse,
// however large the preset file is.
class QBPresetReference
{
public:
    // The reference for the loaded preset; invalid when there is none (nothing at the key's path, a
    // folder, a file that holds no preset), and the state then counts as modified.
    const juce::ValueTree& find (const QBFactoryPresets& factory, const juce::String& key, const juce::String& stateName);

private:
    juce::String cachedKey, cachedName;
    std::optional<QBPresetFiles::FileStamp> cachedStamp;
    bool cached = false;
    juce::ValueTree reference;
};
