#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Asks the maker's update endpoint for the latest version, once per processor instance.
class QBUpdateManager
{
public:
    explicit QBUpdateManager (juce::ApplicationProperties* properties);
    ~QBUpdateManager();

    // Starts the check for the manifest at the given path on the update host.
    void checkForUpdates (const juce::String& manifestPath);

    // 0 no answer (also while checking), 1 up to date, 2 update available.
    juce::Value status { juce::var (0) };

private:
    juce::ApplicationProperties* applicationProperties;
};
