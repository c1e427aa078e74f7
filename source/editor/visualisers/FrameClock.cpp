#include "source/editor/visualisers/FrameClock.h"

#include <algorithm>

void FrameClock::addListener (Listener* listener)
{
    if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
        return;

    listeners.push_back (listener);

    if (isTimerRunning())
        wake();
    else
        startPolling();
}

void FrameClock::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());

    if (listeners.empty())
        stopTimer();
}

bool FrameClock::poll()
{
    bool changed = false;

    // From the back, so that a listener may leave during its call.
    for (auto i = listeners.size(); i-- > 0;)
        if (i < listeners.size())
            changed = listeners[i]->frameDue() || changed;

    return changed;
}
