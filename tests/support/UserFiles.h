#pragma once

#include <juce_core/juce_core.h>

// The files the plug-in keeps for the user in the test home: settings, favourites, user presets.
namespace testing_support
{
// Where the plug-in keeps the user's files (its container location), found as the plug-in finds it,
// so that tests of the built plug-ins, which do not link its code, reach the same files.
inline juce::File containerLocation()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support")
        .getChildFile ("Quillbird")
        .getChildFile ("Nimbra");
}

// The user's presets and favourites inside a container location: the plug-in's own, or one a test
// hands to a preset manager of its own.
inline juce::File userPresetFolder (const juce::File& container) { return container.getChildFile ("Presets").getChildFile ("User"); }
inline juce::File favouritesFile (const juce::File& container) { return container.getChildFile ("FavouritePresets.qb"); }

inline juce::File settingsFile() { return containerLocation().getChildFile ("QBNimbra.settings"); }
inline juce::File userPresetFolder() { return userPresetFolder (containerLocation()); }
inline juce::File favouritesFile() { return favouritesFile (containerLocation()); }

// Removes the settings, the favourites and every user preset, as on a first start.
inline void resetUserFiles()
{
    settingsFile().deleteFile();
    favouritesFile().deleteFile();
    userPresetFolder().deleteRecursively();
}

// A first start for as long as it lives, and no trace left for the next test. A member declared
// before the processor, so that the processor reads no earlier test's files.
struct FreshUserFiles
{
    FreshUserFiles() { resetUserFiles(); }
    ~FreshUserFiles() { resetUserFiles(); }
};

// A key's text as the settings file on disk holds it; empty when the key is absent.
inline juce::String storedSetting (const juce::String& key)
{
    if (auto xml = juce::parseXML (settingsFile()))
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == key)
                return value->getStringAttribute ("val");

    return {};
}
} // namespace testing_support
