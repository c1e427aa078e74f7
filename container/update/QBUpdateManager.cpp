#include "container/update/QBUpdateManager.h"

QBUpdateManager::QBUpdateManager (juce::ApplicationProperties* properties)
    : applicationProperties (properties)
{
}

QBUpdateManager::~QBUpdateManager() = default;

void QBUpdateManager::checkForUpdates (const juce::String&)
{
    // The network check arrives with the update notice; until then the status stays "no answer".
}
