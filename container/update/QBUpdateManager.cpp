#include "container/update/QBUpdateManager.h"

#include "container/processor/QBProductInfo.h"
#include "container/settings/QBSettingsStore.h"
#include "container/update/QBBoundedFetch.h"
#include "container/update/QBManifest.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace
{
// Set while any manager's check runs: one check at a time in the whole process.
std::atomic<bool> aCheckIsRunning { false };

void writeDiagnostic (const juce::String& text)
{
    const auto line = "checkForUpdates: " + text + "\n";
    std::fputs (line.toRawUTF8(), stderr);
    std::fflush (stderr);
}

juce::String quoted (const juce::URL& url)
{
    return "\"" + url.toString (true) + "\"";
}

// The common settings as they are on disk now. Another instance may have written the file since
// this store last read it; reading it again first keeps this write from putting back that
// instance's older values.
QBSettingsFile* freshCommonSettings (QBSettingsStore* store)
{
    if (store == nullptr)
        return nullptr;

    auto* settings = store->getCommonSettings (true);

    if (settings != nullptr)
        settings->reload();

    return settings;
}

void storeNotificationSetting (QBSettingsFile& settings, bool show)
{
    settings.setValue (QBUpdateManager::notificationKey, show);
    settings.setNeedsToBeSaved (true);
    settings.save();
}
} // namespace

//==================================================================================================
// What a check's thread shares with its manager. The thread keeps it alive by itself, so that the
// manager can go while the thread still waits on the network.
struct QBUpdateManager::Check
{
    QBBoundedFetch fetch;

    juce::SpinLock versionLock;
    juce::String latestVersion;

    // The manager to tell of a result; null once the manager is going.
    std::mutex ownerLock;
    QBUpdateManager* owner = nullptr;

    juce::String getLatestVersion()
    {
        const juce::SpinLock::ScopedLockType guard (versionLock);
        return latestVersion;
    }

    void setLatestVersion (const juce::String& version)
    {
        const juce::SpinLock::ScopedLockType guard (versionLock);
        latestVersion = version;
    }

    void run (const juce::URL& url);
};

void QBUpdateManager::Check::run (const juce::URL& url)
{
    using Outcome = QBBoundedFetch::Result::Outcome;

    const auto result = fetch.fetch (url, {});

    switch (result.outcome)
    {
        case Outcome::received:
            break;
        case Outcome::cancelled:
            return;
        case Outcome::refusedAddress:
            writeDiagnostic ("Refusing URL " + quoted (url) + ": only HTTPS is allowed");
            return;
        case Outcome::noConnection:
            writeDiagnostic ("Unable to connect to URL " + quoted (url));
            return;
        case Outcome::badStatus:
            writeDiagnostic ("HTTP status " + juce::String (result.statusCode) + " from URL " + quoted (url));
            return;
        case Outcome::tooLarge:
            writeDiagnostic ("Answer from URL " + quoted (url) + " is too large");
            return;
        case Outcome::timedOut:
            writeDiagnostic ("Answer from URL " + quoted (url) + " took too long");
            return;
    }

    if (result.text.isEmpty())
    {
        writeDiagnostic ("Unable to read text stream from URL " + quoted (url));
        return;
    }

    const auto key = QBManifest::keyForThisSystem();

    if (key.isEmpty())
    {
        writeDiagnostic ("Unknown OS");
        return;
    }

    const auto reading = QBManifest::read (result.text, key);

    switch (reading.outcome)
    {
        case QBManifest::Reading::Outcome::notAnObject:
            writeDiagnostic ("Did not receive an object");
            return;
        case QBManifest::Reading::Outcome::propertyNotFound:
            writeDiagnostic ("property \"" + key + "\" not found");
            return;
        case QBManifest::Reading::Outcome::found:
            break;
    }

    setLatestVersion (reading.version);

    const std::lock_guard<std::mutex> guard (ownerLock);

    if (owner != nullptr)
        owner->triggerAsyncUpdate();
}

//==================================================================================================
class QBUpdateManager::CheckThread : public juce::Thread
{
public:
    CheckThread (std::shared_ptr<Check> checkToRun, const juce::URL& urlToRead)
        : juce::Thread ("QB update check"), check (std::move (checkToRun)), url (urlToRead)
    {
    }

    void run() override
    {
        check->run (url);
        check.reset();
        aCheckIsRunning.store (false);
    }

private:
    std::shared_ptr<Check> check;
    const juce::URL url;
};

namespace
{
// Check threads whose manager went while they still waited on the network. Cancelled, each ends
// by itself within about a second (JUCE's web stream notices the cancellation only when its wait
// for the socket times out). They are collected when the next one arrives and, at the latest, when
// the plug-in's code is unloaded, so that no thread outlives the code it runs.
class RetiredCheckThreads
{
public:
    ~RetiredCheckThreads()
    {
        for (auto& thread : threads)
            thread->waitForThreadToExit (-1);
    }

    void adopt (std::unique_ptr<juce::Thread> thread)
    {
        const std::lock_guard<std::mutex> guard (lock);

        threads.erase (std::remove_if (threads.begin(), threads.end(),
                                       [] (const auto& t) { return ! t->isThreadRunning(); }),
                       threads.end());
        threads.push_back (std::move (thread));
    }

private:
    std::mutex lock;
    std::vector<std::unique_ptr<juce::Thread>> threads;
};

RetiredCheckThreads& retiredCheckThreads()
{
    static RetiredCheckThreads instance;
    return instance;
}

// How long the manager's destruction waits for a cancelled check before leaving it to finish alone.
constexpr int cancelledCheckGraceMs = 100;
} // namespace

//==================================================================================================
QBUpdateManager::QBUpdateManager (QBSettingsStore* store)
    : properties (store)
{
}

QBUpdateManager::~QBUpdateManager()
{
    if (check != nullptr)
    {
        {
            const std::lock_guard<std::mutex> guard (check->ownerLock);
            check->owner = nullptr;
        }

        check->fetch.cancel();
    }

    if (checkThread != nullptr && ! checkThread->waitForThreadToExit (cancelledCheckGraceMs))
        retiredCheckThreads().adopt (std::move (checkThread));

    checkThread.reset();
    cancelPendingUpdate();
}

void QBUpdateManager::checkForUpdates (const juce::URL& url)
{
    if (checkThread != nullptr || aCheckIsRunning.exchange (true))
    {
        writeDiagnostic ("HTTP thread already busy - skipping this update check");
        return;
    }

    check = std::make_shared<Check>();
    check->owner = this;
    updateStatus = 0;

    checkThread = std::make_unique<CheckThread> (check, url);

    if (! checkThread->startThread())
    {
        checkThread.reset();
        aCheckIsRunning.store (false);
        writeDiagnostic ("Unable to start the check thread");
    }
}

void QBUpdateManager::handleAsyncUpdate()
{
    if (checkThread != nullptr)
    {
        checkThread->waitForThreadToExit (-1);
        checkThread.reset();
    }

    const auto version = getLatestVersion();

    if (version.isEmpty())
        return;

    // An answer is no change of the user's.
    auto* settings = freshCommonSettings (properties);
    const QBSettingsFile::AutomaticChanges answer (settings);

    if (version == QBProductInfo::version)
    {
        updateStatus = 1;
        setSeen();
        return;
    }

    updateStatus = 2;

    if (settings != nullptr && ! settings->containsKey (notificationKey))
        storeNotificationSetting (*settings, true);
}

void QBUpdateManager::setSeen()
{
    if (auto* settings = freshCommonSettings (properties))
        storeNotificationSetting (*settings, false);
}

bool QBUpdateManager::isChecking() const
{
    return checkThread != nullptr && checkThread->isThreadRunning();
}

bool QBUpdateManager::isAnyCheckRunning()
{
    return aCheckIsRunning.load();
}

juce::String QBUpdateManager::getLatestVersion() const
{
    return check != nullptr ? check->getLatestVersion() : juce::String();
}
