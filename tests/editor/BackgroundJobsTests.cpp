/*
 * Checks a background job runner: it runs every job it is given, never more at once than its
 * thread limit, and starts threads again after its earlier ones have ended. Destroying it waits
 * for jobs already running and drops those still queued. Gate blocks jobs until released, so the
 * second test can fix which jobs are running when the destructor starts.
 */
#include <gtest/gtest.h>

#include "source/editor/BackgroundJobs.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
// Holds every job that waits on it until release() is called.
struct Gate
{
    void wait()
    {
        std::unique_lock<std::mutex> guard (lock);
        // Counting and notifying before the wait lets waitForWaiting see this job arrive; all
        // three methods share one condition variable.
        ++waiting;
        changed.notify_all();
        changed.wait (guard, [this] { return open; });
    }

    void release()
    {
        const std::scoped_lock guard (lock);
        open = true;
        changed.notify_all();
    }

    bool waitForWaiting (int count)
    {
        std::unique_lock<std::mutex> guard (lock);
        // Gives up after ten seconds, so a job that never starts fails the test instead of hanging
        // it.
        return changed.wait_for (guard, std::chrono::seconds (10), [&] { return waiting >= count; });
    }

    std::mutex lock;
    std::condition_variable changed;
    int waiting = 0;
    bool open = false;
};
} // namespace

TEST (BackgroundJobs, RunsEveryJobOnNoMoreThreadsThanItsLimitAndAgainAfterItsThreadsHaveEnded)
{
    for (const int limit : { 1, 2, 4 })
    {
        std::atomic<int> done { 0 }, runningNow { 0 }, mostAtOnce { 0 };

        {
            BackgroundJobs jobs (limit);

            for (int round = 0; round < 2; ++round)
            {
                // Counted from the running total, so round 1 expects 80.
                const int expected = done.load() + 40;

                for (int i = 0; i < 40; ++i)
                    jobs.add ([&]
                    {
                        const int now = ++runningNow;
                        // Raises mostAtOnce to now unless a larger value is already stored; a
                        // failed compare_exchange_weak reloads seen, so the loop retries until one
                        // holds.
                        for (int seen = mostAtOnce.load(); now > seen && ! mostAtOnce.compare_exchange_weak (seen, now);)
                        {
                        }
                        std::this_thread::sleep_for (std::chrono::microseconds (200));
                        --runningNow;
                        ++done;
                    });

                // The threads end when the queue is empty; the second round starts new ones.
                for (int wait = 0; wait < 10000 && done.load() < expected; ++wait)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));

                EXPECT_EQ (done.load(), expected) << "limit " << limit << ", round " << round;
            }
        }

        EXPECT_LE (mostAtOnce.load(), limit) << "limit " << limit;
        EXPECT_GE (mostAtOnce.load(), 1);
    }
}

TEST (BackgroundJobs, DestructionWaitsForTheRunningJobsAndDropsTheQueuedOnes)
{
    Gate gate;
    std::atomic<int> finished { 0 }, queuedRan { 0 };
    std::thread releaser;

    {
        BackgroundJobs jobs (2);

        for (int i = 0; i < 2; ++i)
            jobs.add ([&] { gate.wait(); ++finished; });

        for (int i = 0; i < 5; ++i)
            jobs.add ([&] { ++queuedRan; });

        // With a limit of 2, both gated jobs hold both threads, so the five others are still
        // queued when the destructor starts.
        ASSERT_TRUE (gate.waitForWaiting (2));

        // The two running jobs are released only once the destructor is waiting for them.
        releaser = std::thread ([&] { std::this_thread::sleep_for (std::chrono::milliseconds (50)); gate.release(); });
    }

    EXPECT_EQ (finished.load(), 2) << "both running jobs ended before the destructor returned";
    EXPECT_EQ (queuedRan.load(), 0) << "the queued jobs were dropped";
    releaser.join();
}
