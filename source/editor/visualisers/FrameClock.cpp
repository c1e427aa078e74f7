/*
 * Runs one shared clock over its listeners: each look hands every listener the frames due, then
 * picks how many frames to sleep.
 */
#include "source/editor/visualisers/FrameClock.h"

#include <algorithm>

void FrameClock::addListener (Listener* listener)
{
    if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
        return;

    listeners.push_back (listener);
    // A new listener may need a frame at once, so the next look stands for a single frame.
    framesAhead = 1;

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
    const auto frames = framesAhead;

    // From the back, so that a listener may leave during its call.
    for (auto i = listeners.size(); i-- > 0;)
        if (i < listeners.size())
            changed = listeners[i]->framesDue (frames) || changed;

    framesAhead = maxFramesAhead;

    for (auto* listener : listeners)
        framesAhead = std::min (framesAhead, std::max (1, listener->framesUntilChange()));

    return changed;
}
