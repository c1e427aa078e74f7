#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "container/settings/QBSettingsStore.h"

#include <optional>

namespace testing_support
{
// A common settings store of its own in a fresh folder, configured as the processor configures
// its own; the folder goes with it.
class TemporarySettings
{
public:
    TemporarySettings()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("nimbra-settings-" + juce::Uuid().toString());
        folder.createDirectory();
        store.setStorageParameters (options());
    }

    ~TemporarySettings()
    {
        store.closeFiles();
        folder.deleteRecursively();
    }

    juce::PropertiesFile::Options options() const
    {
        juce::PropertiesFile::Options o;
        o.applicationName = "QBNimbra";
        o.filenameSuffix = "settings";
        o.folderName = folder.getFullPathName();
        o.storageFormat = juce::PropertiesFile::storeAsXML;
        o.millisecondsBeforeSaving = 3000;
        return o;
    }

    // A boolean key as the file on disk holds it, read by JUCE's own properties file; empty when
    // absent.
    std::optional<bool> boolOnDisk (const juce::String& key) const
    {
        juce::PropertiesFile file (options());

        if (! file.containsKey (key))
            return std::nullopt;

        return file.getBoolValue (key);
    }

    void write (const juce::String& key, const juce::var& value)
    {
        auto* settings = store.getCommonSettings (true);
        settings->setValue (key, value);
        settings->saveIfNeeded();
    }

    juce::File folder;
    QBSettingsStore store;
};
} // namespace testing_support
