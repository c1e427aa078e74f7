#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Jobs run on up to `maxThreads` background threads, each thread ending as soon as nothing is left
// to do: work that comes in bursts (pictures to decode when a processor is built or a card is
// shown) leaves no thread behind to wake up. JUCE's thread pool keeps its threads for as long as
// it exists, each one waking twice a second to look for work.
class BackgroundJobs
{
public:
    explicit BackgroundJobs (int maxThreads);

    // Drops the jobs not started yet and waits for the running ones to end.
    ~BackgroundJobs();

    void add (std::function<void()> job);

private:
    void work();

    const int maxThreads;
    std::mutex lock;
    std::deque<std::function<void()>> jobs;
    std::vector<std::thread> threads;
    std::vector<std::thread::id> ended; // threads that have left work(), still to be joined
    int running = 0;
    bool stopping = false;
};
