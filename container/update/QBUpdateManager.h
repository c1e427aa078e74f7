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
// One check of an address runs at a time in the whole process: a manager that asks while another
// manager's check of the same address is running waits for that check and takes its answer, so
// every instance of a project gets one. Destroying a manager returns at once, even while the server
// stalls; the check is cancelled when no other manager waits for it (see the destructor).
class QBUpdateManager : public juce::AsyncUpdater
{
public:
    static constexpr const char* notificationKey = "notification_menu_show";

    // The settings store is not owned; it may be null (then no setting is kept).
    explicit QBUpdateManager (QBSettingsStore* properties);
    ~QBUpdateManager() override;

    // Starts the check of the manifest at `url`, or takes the answer of another manager's check of
    // it that is running; returns at once.
    void checkForUpdates (const juce::URL& url);

    // Message thread: takes the result of a finished check.
    void handleAsyncUpdate() override;

    // Records that the user has seen the update notice (a change of the user's: it replaces a
    // settings file that could not be read).
    void setSeen();

    // The version the manifest named; empty until a check has succeeded. Any thread.
    juce::String getLatestVersion() const;

    // Whether an answer has named a version other than this build's (update status 2). Message
    // thread.
    bool isUpdateAvailable() const;

    // Whether the check this manager waits for is still at work.
    bool isChecking() const;

    // Whether any check of this process is still at work, a cancelled one included.
    static bool isAnyCheckRunning();

    juce::Value updateStatus;

private:
    struct Check;
    class CheckThread;

    // The check whose answer this manager takes: its own, or one it found running. Only the manager
    // that started a check holds its thread.
    std::shared_ptr<Check> check;
    std::unique_ptr<juce::Thread> checkThread;
    QBSettingsStore* properties;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBUpdateManager)
};
