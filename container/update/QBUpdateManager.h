#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <memory>

class QBSettingsStore;

// Asks the maker's update host for the latest version, once per processor instance, on a thread
// of its own, and publishes the answer on the message thread:
//   - `updateStatus`: 0 no answer (set when the check starts, kept after any failure), 1 up to
//     date, 2 update available (any version other than this build's, newer or older);
//   - the setting "notification_menu_show": true when an update is first found (so the next editor
//     opens with the update dialog), false once the user has seen it or the version is current.
// Failures write one line beginning "checkForUpdates: " to standard error and change nothing else.
//
// Only one check runs at a time in the whole process: a check asked for while another instance's
// is still running is skipped with the busy line. Destroying the manager cancels a running check
// and returns at once, even while the server stalls (see the destructor).
class QBUpdateManager : public juce::AsyncUpdater
{
public:
    static constexpr const char* notificationKey = "notification_menu_show";

    // The settings store is not owned; it may be null (then no setting is kept).
    explicit QBUpdateManager (QBSettingsStore* properties);
    ~QBUpdateManager() override;

    // Starts the check of the manifest at `url`; returns at once.
    void checkForUpdates (const juce::URL& url);

    // Message thread: takes the result of a finished check.
    void handleAsyncUpdate() override;

    // Records that the user has seen the update notice (a change of the user's: it replaces a
    // settings file that could not be read).
    void setSeen();

    // The version the manifest named; empty until a check has succeeded. Any thread.
    juce::String getLatestVersion() const;

    // Whether this manager's check thread is still at work.
    bool isChecking() const;

    // Whether any check of this process is still at work, a cancelled one included.
    static bool isAnyCheckRunning();

    juce::Value updateStatus;

private:
    struct Check;
    class CheckThread;

    std::shared_ptr<Check> check;
    std::unique_ptr<juce::Thread> checkThread;
    QBSettingsStore* properties;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBUpdateManager)
};
