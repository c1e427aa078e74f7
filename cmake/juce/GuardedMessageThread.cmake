# JUCE 7.0.5's plug-in clients run a message thread of their own while no host drives the message
# loop (a VST3 or LV2 instance with its editor closed). That thread polls for messages every
# millisecond: about 2 % of a core for as long as the plug-in is loaded, doing nothing.
#
# So both clients include a copy of that thread whose loop sleeps until one of the event loop's
# descriptors (the message queue, the display) has something, or for 100 ms at most (a descriptor
# registered meanwhile is watched from the next round), and whose stop wakes it through a pipe of
# its own. It polls without JUCE's event loop lock, which the loop's own sleep would hold for its
# whole wait. The copy is made at configure time from the installed JUCE
# (cmake/juce/GuardedCopy.cmake); if that source ever differs from the one this patch was written
# against, configuration stops.

include("${CMAKE_CURRENT_LIST_DIR}/GuardedCopy.cmake")

# Writes the copy, and sets `variable` to its path for the clients' includes.
function(nimbra_guard_message_thread variable)
    set(original "${JUCE_MODULES_DIR}/juce_audio_plugin_client/utility/juce_LinuxMessageThread.h")
    set(guarded "${CMAKE_BINARY_DIR}/guarded-message-thread/juce_LinuxMessageThread.h")
    set(guard_file cmake/juce/GuardedMessageThread.cmake)

    nimbra_read_juce_source(source "${original}")


    nimbra_guard_replace(source "${original}" ${guard_file} [=[
#if JUCE_LINUX || JUCE_BSD

namespace juce
{
]=] [=[
#if JUCE_LINUX || JUCE_BSD

// Nimbra: the including unit has juce_linux_EventLoopInternal.h before this (it has no guard).
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace juce
{
]=])

    nimbra_guard_replace(source "${original}" ${guard_file} [=[
    void stop()
    {
        signalThreadShouldExit();
        stopThread (-1);
    }
]=] [=[
    void stop()
    {
        signalThreadShouldExit();

        // Nimbra: the thread may be asleep until an event comes.
        const char wake = 1;
        [[maybe_unused]] const auto written = ::write (wakePipe[1], &wake, 1);

        stopThread (-1);
    }
]=])

    nimbra_guard_replace(source "${original}" ${guard_file} [=[
        while (! threadShouldExit())
        {
            if (! dispatchNextMessageOnSystemQueue (true))
                Thread::sleep (1);
        }
    }

private:
]=] [=[
        while (! threadShouldExit())
        {
            if (! dispatchNextMessageOnSystemQueue (true))
                sleepUntilAnEvent();
        }
    }

private:
    // Nimbra: asleep until a descriptor of the event loop, or the wake-up pipe, has something.
    void sleepUntilAnEvent()
    {
        const auto fds = LinuxEventLoopInternal::getRegisteredFds();
        std::vector<pollfd> watched;
        watched.reserve (fds.size() + 1);

        for (const auto fd : fds)
            watched.push_back ({ fd, POLLIN, 0 });

        watched.push_back ({ wakePipe[0], POLLIN, 0 });

        if (::poll (watched.data(), (nfds_t) watched.size(), 100) > 0 && (watched.back().revents & POLLIN) != 0)
        {
            char drained[16];
            while (::read (wakePipe[0], drained, sizeof (drained)) > 0) {}
        }
    }

    struct WakePipe
    {
        WakePipe()
        {
            if (::pipe2 (fds, O_CLOEXEC | O_NONBLOCK) != 0)
                fds[0] = fds[1] = -1;
        }

        ~WakePipe()
        {
            for (const auto fd : fds)
                if (fd >= 0)
                    ::close (fd);
        }

        int operator[] (int end) const noexcept { return fds[end]; }
        int fds[2];
    };

    WakePipe wakePipe;

]=])

    # Its name, which JUCE's is too long for the system to take, shows in thread lists.
    nimbra_guard_replace(source "${original}" ${guard_file} [=[
        MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        XWindowSystem::getInstance();
]=] [=[
        MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        XWindowSystem::getInstance();
        Thread::setCurrentThreadName ("JUCE Plugin Msg");
]=])

    nimbra_write_guarded_copy("${guarded}" "${original}" ${guard_file} "${source}")
    set(${variable} "${guarded}" PARENT_SCOPE)
endfunction()
