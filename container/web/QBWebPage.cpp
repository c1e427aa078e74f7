#include "container/web/QBWebPage.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace QBWebPage
{
namespace
{
struct LauncherSlot
{
    std::mutex lock;
    Launcher launcher { launchDefaultBrowser };
};

LauncherSlot& slot()
{
    static LauncherSlot instance;
    return instance;
}

// Browsers started earlier and not yet collected: collecting them when the next one starts keeps
// finished ones from lingering as zombie processes without ever waiting for one still running.
std::vector<pid_t>& startedBrowsers()
{
    static std::vector<pid_t> pids;
    return pids;
}

void collectFinishedBrowsers()
{
    auto& pids = startedBrowsers();

    pids.erase (std::remove_if (pids.begin(), pids.end(),
                                [] (pid_t pid)
                                {
                                    int status = 0;
                                    return waitpid (pid, &status, WNOHANG) != 0;
                                }),
                pids.end());
}
} // namespace

bool open (QBWebAddresses::Page page)
{
    const auto address = QBWebAddresses::addressOf (page);

    if (! QBWebAddresses::isAllowedPageAddress (address))
        return false;

    Launcher launcher;

    {
        auto& s = slot();
        const std::lock_guard<std::mutex> guard (s.lock);
        launcher = s.launcher;
    }

    return launcher != nullptr && launcher (address);
}

Launcher setLauncher (Launcher launcher)
{
    auto& s = slot();
    const std::lock_guard<std::mutex> guard (s.lock);
    std::swap (s.launcher, launcher);
    return launcher;
}

bool launchDefaultBrowser (const juce::String& address)
{
    static std::mutex launchLock;
    const std::lock_guard<std::mutex> guard (launchLock);

    collectFinishedBrowsers();

    // Everything the child needs is prepared here: posix_spawn does no work of ours after the fork.
    std::string program ("xdg-open");
    std::string argument (address.toStdString());
    char* argv[] = { program.data(), argument.data(), nullptr };

    posix_spawnattr_t attributes;

    if (posix_spawnattr_init (&attributes) != 0)
        return false;

    // A session of its own, so that the browser is tied neither to the host's terminal nor to its
    // process group; default handling and no blocked signals, whatever the host set up.
    sigset_t defaultSignals, noSignals;
    sigemptyset (&defaultSignals);
    sigemptyset (&noSignals);

    for (const int signal : { SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGCHLD, SIGUSR1, SIGUSR2 })
        sigaddset (&defaultSignals, signal);

    posix_spawnattr_setsigdefault (&attributes, &defaultSignals);
    posix_spawnattr_setsigmask (&attributes, &noSignals);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    const bool started = posix_spawnp (&pid, program.c_str(), nullptr, &attributes, argv, environ) == 0;
    posix_spawnattr_destroy (&attributes);

    if (started)
        startedBrowsers().push_back (pid);

    return started;
}
} // namespace QBWebPage
