#include "source/editor/visualisers/FrameClock.h"

#include <algorithm>

FrameClock::~FrameClock()
{
    stopTimer();
}

void FrameClock::addListener (Listener* listener, juce::Component& shownIn)
{
    const auto known = std::any_of (registrations.begin(), registrations.end(),
                                    [listener] (const Registration& r) { return r.listener == listener; });

    if (known)
        return;

    registrations.push_back ({ listener, std::make_unique<juce::VBlankAttachment> (&shownIn, [this] { displayRefreshed(); }) });

    if (! isTimerRunning())
        followTimer();
}

void FrameClock::removeListener (Listener* listener)
{
    registrations.erase (std::remove_if (registrations.begin(), registrations.end(),
                                         [listener] (const Registration& r) { return r.listener == listener; }),
                         registrations.end());

    if (registrations.empty())
    {
        stopTimer();
        following = false;
    }
}

bool FrameClock::refreshBringsFrame (double nowMs, double dueMs, double gapMs) noexcept
{
    return nowMs >= dueMs - 0.5 * juce::jlimit (0.0, (double) intervalMs, gapMs);
}

double FrameClock::nextDue (double nowMs, double dueMs) noexcept
{
    return nowMs - dueMs > (double) intervalMs ? nowMs + intervalMs : dueMs + intervalMs;
}

void FrameClock::displayRefreshed()
{
    // Every picture of a window is attached to its refreshes: only the first call of a refresh
    // can find the frame due.
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto gap = now - lastRefreshMs;
    lastRefreshMs = now;

    if (! refreshBringsFrame (now, dueMs, gap))
        return;

    lastDisplayFrameMs = now;
    dueMs = nextDue (now, dueMs);

    if (! following)
    {
        following = true;
        startTimer (watchIntervalMs);
    }

    runFrame();
}

void FrameClock::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();

    if (following)
    {
        if (now - lastDisplayFrameMs <= refreshTimeoutMs)
            return;

        followTimer();
    }

    dueMs = now + intervalMs;
    runFrame();
}

void FrameClock::followTimer()
{
    following = false;
    startTimer (intervalMs);
}

void FrameClock::runFrame()
{
    // From the back, so that a listener may leave during its call.
    for (auto i = registrations.size(); i-- > 0;)
        if (i < registrations.size())
            registrations[i].listener->frameDue();
}
