#include "source/editor/visualisers/FrameClock.h"

FrameClock::~FrameClock()
{
    stopTimer();
}

void FrameClock::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);

    if (! isTimerRunning())
        startTimer (intervalMs);
}

void FrameClock::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);

    if (listeners.isEmpty())
        stopTimer();
}

void FrameClock::timerCallback()
{
    // From the back, so that a listener may leave during its call.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->frameDue();
}
