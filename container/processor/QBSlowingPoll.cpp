#include "container/processor/QBSlowingPoll.h"

void QBSlowingPoll::startPolling()
{
    quietPolls = 0;
    startTimer (pace.busyMs);
}

void QBSlowingPoll::wake()
{
    quietPolls = 0;

    if (isTimerRunning() && getTimerInterval() != pace.busyMs)
        startTimer (pace.busyMs);
}

void QBSlowingPoll::timerCallback()
{
    if (poll())
        wake();
    else if (++quietPolls == pace.quietPollsBeforeSlowing)
        startTimer (pace.quietMs);
}
