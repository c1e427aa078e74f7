#include "container/update/QBUpdateManager.h"

#include "container/processor/QBProductInfo.h"
#include "container/settings/QBSettingsStore.h"
#include "container/update/QBBoundedFetch.h"
#include "container/update/QBManifest.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace
{
// Checks of this process that are still at work, a cancelled one included.
std::atomic<int> checksAtWork { 0 };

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
// What a check's thread shares with the managers that wait for its answer. The thread keeps it
// alive by itself, so that every manager can go while the thread still waits on the network.
struct QBUpdateManager::Check
{
    QBBoundedFetch fetch;

    juce::SpinLock versionLock;
    juce::String latestVersion;

    // The managers to tell of an answer, and whether the check is over or given up (then no manager
    // joins it any more). Guarded by `registryLock`, as is the registry of running checks.
    std::vector<QBUpdateManager*> waiting;
    bool ended = false;
    bool abandoned = false;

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

    // Ends the check: it leaves the registry, and with an answer every waiting manager is told.
    void end (const juce::String& address, bool answered);

    // The running check of the address, which `manager` now waits for; a new one (that the caller
    // must start) when none runs.
    static std::shared_ptr<Check> join (const juce::String& address, QBUpdateManager& manager, bool& isNew);

    // `manager` no longer waits; true when no manager waits any more, and the check is given up.
    bool leave (QBUpdateManager& manager);

    static std::mutex registryLock;
    static std::map<juce::String, std::weak_ptr<Check>> running;
};

std::mutex QBUpdateManager::Check::registryLock;
std::map<juce::String, std::weak_ptr<QBUpdateManager::Check>> QBUpdateManager::Check::running;

std::shared_ptr<QBUpdateManager::Check> QBUpdateManager::Check::join (const juce::String& address, QBUpdateManager& manager,
                                                                      bool& isNew)
{
    const std::lock_guard<std::mutex> guard (registryLock);
    auto& entry = running[address];
    auto check = entry.lock();

    isNew = check == nullptr || check->ended || check->abandoned;

    if (isNew)
    {
        check = std::make_shared<Check>();
        entry = check;
    }

    check->waiting.push_back (&manager);
    return check;
}

bool QBUpdateManager::Check::leave (QBUpdateManager& manager)
{
    const std::lock_guard<std::mutex> guard (registryLock);
    waiting.erase (std::remove (waiting.begin(), waiting.end(), &manager), waiting.end());
    abandoned = waiting.empty();
    return abandoned;
}

void QBUpdateManager::Check::end (const juce::String& address, bool answered)
{
    const std::lock_guard<std::mutex> guard (registryLock);
    ended = true;

    const auto entry = running.find (address);

    if (entry != running.end() && entry->second.lock().get() == this)
        running.erase (entry);

    if (answered)
        for (auto* manager : waiting)
            manager->triggerAsyncUpdate();
}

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
        check->end (url.toString (true), check->getLatestVersion().isNotEmpty());
        check.reset();
        --checksAtWork;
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
    // A check that other managers still wait for goes on for them; one that nobody waits for any
    // more is cancelled.
    const bool cancelled = check != nullptr && check->leave (*this);

    if (cancelled)
        check->fetch.cancel();

    if (checkThread != nullptr && ! (cancelled && checkThread->waitForThreadToExit (cancelledCheckGraceMs)))
        retiredCheckThreads().adopt (std::move (checkThread));

    checkThread.reset();
    cancelPendingUpdate();
}

void QBUpdateManager::checkForUpdates (const juce::URL& url)
{
    if (checkThread != nullptr || isChecking())
    {
        writeDiagnostic ("HTTP thread already busy - skipping this update check");
        return;
    }

    updateStatus = 0;

    if (check != nullptr)
        check->leave (*this);

    bool isNew = false;
    check = Check::join (url.toString (true), *this, isNew);

    if (! isNew)
        return;

    ++checksAtWork;
    checkThread = std::make_unique<CheckThread> (check, url);

    if (! checkThread->startThread())
    {
        checkThread.reset();
        check->end (url.toString (true), false);
        --checksAtWork;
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

bool QBUpdateManager::isUpdateAvailable() const
{
    return (int) updateStatus.getValue() == 2;
}

bool QBUpdateManager::isChecking() const
{
    if (check == nullptr)
        return false;

    const std::lock_guard<std::mutex> guard (Check::registryLock);
    return ! check->ended;
}

bool QBUpdateManager::isAnyCheckRunning()
{
    return checksAtWork.load() > 0;
}

juce::String QBUpdateManager::getLatestVersion() const
{
    return check != nullptr ? check->getLatestVersion() : juce::String();
}
