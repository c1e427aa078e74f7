#pragma once

#include "container/settings/QBSettingsFile.h"

#include <memory>

// The common settings store: the settings file that the storage options name, opened at its first
// use, as juce::ApplicationProperties opens its files, and read and written through QBSettingsFile
// so that a damaged file is never parsed by JUCE's properties file.
//
// The store keeps one file, the user's (the options' file with commonToAllUsers false); it answers
// for the common settings too. The container's options name an absolute folder, for which JUCE's
// store, too, puts the user's and the common settings in this one file.
class QBSettingsStore
{
public:
    QBSettingsStore() = default;
    ~QBSettingsStore();

    // Reads nothing: the file is read when the settings are first asked for.
    void setStorageParameters (const juce::PropertiesFile::Options& options);

    // Null until storage parameters with an application name have been given.
    QBSettingsFile* getUserSettings();
    QBSettingsFile* getCommonSettings (bool returnUserSettingsIfReadOnly);

    // Saves a pending change of an opened file; true when nothing is left pending.
    bool saveIfNeeded();

    // Saves a pending change and closes the file; the next use reads it again.
    void closeFiles();

private:
    juce::PropertiesFile::Options options;
    std::unique_ptr<QBSettingsFile> settings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBSettingsStore)
};
