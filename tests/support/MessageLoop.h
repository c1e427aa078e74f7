#pragma once

#include <juce_events/juce_events.h>

namespace testing_support
{
// Runs this thread's message loop as a host's does, asleep until something comes, for
// `milliseconds` (an alarm ends it: a loop that looked at the clock would wake hundreds of times a
// second of its own); returns how many times it woke to handle something (a message, or an event
// of a window).
inline int runSleepingMessageLoop (int milliseconds)
{
    struct Alarm : juce::Timer
    {
        bool rang = false;
        void timerCallback() override { rang = true; stopTimer(); }
    } alarm;

    alarm.startTimer (juce::jmax (1, milliseconds));
    int wakeUps = 0;

    for (; ! alarm.rang; ++wakeUps)
        juce::dispatchNextMessageOnSystemQueue (false);

    return wakeUps;
}
} // namespace testing_support
