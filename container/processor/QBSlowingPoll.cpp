/*
 * Runs the slowing poll on its timer: each tick looks once, and the count of quiet looks in a row
 * picks the next interval.
 */
#include "container/processor/QBSlowingPoll.h"

void QBSlowingPoll::startPolling()
{
    quietPolls = 0;
    startTimer (busyInterval());
}

void QBSlowingPoll::wake()
{
    quietPolls = 0;

    if (isTimerRunning())
        keepBusyPace();
}

int QBSlowingPoll::busyInterval() const
{
    // jmax keeps at least one interval, so a poll that answers zero or less still looks every
    // busyMs.
    return pace.busyMs * juce::jmax (1, busyIntervalsToNextLook());
}

void QBSlowingPoll::keepBusyPace()
{
    if (getTimerInterval() != busyInterval())
        startTimer (busyInterval());
}

void QBSlowingPoll::timerCallback()
{
    if (poll())
        wake();
    else if (++quietPolls == pace.quietPollsBeforeSlowing)
        startTimer (pace.quietMs);
    else if (quietPolls < pace.quietPollsBeforeSlowing)
        keepBusyPace();
}
