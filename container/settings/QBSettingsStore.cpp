/*
 * Holds one settings file, opened lazily: getUserSettings builds it from the stored options on its
 * first call, both getters return it, and closing destroys it, whose destructor saves a pending
 * change.
 */
#include "container/settings/QBSettingsStore.h"

QBSettingsStore::~QBSettingsStore()
{
    closeFiles();
}

void QBSettingsStore::setStorageParameters (const juce::PropertiesFile::Options& newOptions)
{
    options = newOptions;
}

QBSettingsFile* QBSettingsStore::getUserSettings()
{
    if (settings == nullptr && options.applicationName.isNotEmpty())
    {
        auto userOptions = options;
        // Cleared so that getDefaultFile names the user's file.
        userOptions.commonToAllUsers = false;
        settings = std::make_unique<QBSettingsFile> (userOptions.getDefaultFile(), userOptions);
    }

    return settings.get();
}

QBSettingsFile* QBSettingsStore::getCommonSettings (bool)
{
    return getUserSettings();
}

bool QBSettingsStore::saveIfNeeded()
{
    return settings == nullptr || settings->saveIfNeeded();
}

void QBSettingsStore::closeFiles()
{
    settings.reset();
}
