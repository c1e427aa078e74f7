#pragma once

#include "tests/support/Sanitizers.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support
{
// How long a call given outside input may take before it counts as hung.
constexpr std::chrono::milliseconds hostileInputDeadline { 1000 * sanitizerSlowdown };

// The same for opening or closing an editor, which decodes pictures and lays out a window: far
// beyond what that takes on a loaded machine.
constexpr std::chrono::milliseconds editorDeadline { 10000 };

// Runs the call and fails the whole test program when it has not returned by the deadline. A hung
// call cannot be stopped from inside its process, so the watchdog names the case and ends the
// process with a failure instead of letting the test run hang.
template <typename Call>
void mustReturnWithin (const std::string& what, Call&& call, std::chrono::milliseconds deadline = hostileInputDeadline)
{
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;

    std::thread watchdog ([&]
    {
        std::unique_lock<std::mutex> lock (mutex);

        if (! returned.wait_for (lock, deadline, [&] { return done; }))
        {
            std::fprintf (stderr, "\nWATCHDOG: %s did not return within %lld ms\n", what.c_str(), (long long) deadline.count());
            std::fflush (stderr);
            std::_Exit (EXIT_FAILURE);
        }
    });

    call();

    {
        const std::lock_guard<std::mutex> lock (mutex);
        done = true;
    }

    returned.notify_one();
    watchdog.join();
}
} // namespace testing_support
