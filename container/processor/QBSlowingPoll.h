#pragma once

#include <juce_events/juce_events.h>

// A poll on the message thread that slows down when it finds nothing to do. Work left by other
// threads (an audio thread may neither post nor wait) can only be found by looking, and every look
// wakes the message thread; so the poll looks every `busyMs` while it finds work, and after
// `quietPollsBeforeSlowing` looks in a row that found none, every `quietMs`. The first look that
// finds work, or a call to wake(), makes it quick again. A poll that knows nothing can turn up for
// a while may stretch the busy pace to several intervals.
class QBSlowingPoll : protected juce::Timer
{
public:
    struct Pace
    {
        int busyMs = 40;
        int quietMs = 200;
        int quietPollsBeforeSlowing = 25;
    };

    explicit QBSlowingPoll (Pace paceToKeep) : pace (paceToKeep) {}
    ~QBSlowingPoll() override { stopTimer(); }

    // Starts looking at the busy pace (message thread).
    void startPolling();

    // Back to the busy pace when slowed (message thread).
    void wake();


    using juce::Timer::isTimerRunning;
    using juce::Timer::stopTimer;

protected:
    // One look: whether it found anything to do.
    virtual bool poll() = 0;

    // How many busy intervals the next look may wait, when the poll knows that nothing can turn up
    // before then (asked after each look at the busy pace, and on waking).
    virtual int busyIntervalsToNextLook() const { return 1; }

private:
    void timerCallback() final;
    int busyInterval() const;
    void keepBusyPace();

    const Pace pace;
    int quietPolls = 0;
};
