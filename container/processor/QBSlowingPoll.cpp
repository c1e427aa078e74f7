#include "container/processor/QBSlowingPoll.h"

void QBSlowingPoll::startPolling()
{
    quietPolls = 0;
    startTimer (pace.busyMs);
}

void QBSlowingPoll::wake()
{
    quietPolls = 0;
    const auto interval = pace.busyMs * juce::jmax (1, busyIntervalsToNextLook());

    if (isTimerRunning() && getTimerInterval() != interval)
        startTimer (interval);
}

void QBSlowingPoll::timerCallback()
{
    if (poll())
        wake();
    else if (++quietPolls == pace.quietPollsBeforeSlowing)
        startTimer (pace.quietMs);
}
