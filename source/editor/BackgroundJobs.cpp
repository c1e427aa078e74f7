/*
 * Runs queued jobs on threads that add starts on demand, at most maxThreads at a time. Each thread
 * takes jobs from the shared deque under the lock until it finds the deque empty. It then lowers
 * running, records its id in ended and returns. The next add that starts a thread first joins and
 * drops the ended ones, and the destructor joins every thread left.
 */
#include "source/editor/BackgroundJobs.h"

#include <algorithm>

BackgroundJobs::BackgroundJobs (int threadLimit)
    : maxThreads (threadLimit)
{
}

BackgroundJobs::~BackgroundJobs()
{
    {
        const std::scoped_lock guard (lock);
        stopping = true;
        jobs.clear();
    }

    for (auto& thread : threads)
        thread.join();
}

void BackgroundJobs::add (std::function<void()> job)
{
    const std::scoped_lock guard (lock);

    if (stopping)
        return;

    jobs.push_back (std::move (job));

    // These threads have not yet left work(). Leaving needs the deque to be empty under this same
    // lock, so one of them is sure to take the job.
    if (running >= maxThreads)
        return;

    // A thread that has ended is only waiting to be joined; this takes no time.
    for (const auto id : ended)
    {
        const auto found = std::find_if (threads.begin(), threads.end(), [id] (const std::thread& t) { return t.get_id() == id; });

        if (found != threads.end())
        {
            found->join();
            threads.erase (found);
        }
    }

    ended.clear();
    ++running;
    threads.emplace_back ([this] { work(); });
}

void BackgroundJobs::work()
{
    for (;;)
    {
        std::function<void()> job;

        {
            const std::scoped_lock guard (lock);

            if (jobs.empty())
            {
                --running;
                ended.push_back (std::this_thread::get_id());
                return;
            }

            job = std::move (jobs.front());
            jobs.pop_front();
        }

        job();
    }
}
