#pragma once

#include "container/processor/QBSlowingPoll.h"

#include <vector>

// The one 40 ms clock of the card pictures. Each picture could run a timer of its own, but timers
// started at different moments fire at different moments, and every firing wakes the message
// thread; with one clock for all of them (shared by every editor in the process) a frame wakes it
// once. The clock runs only while a picture listens, and while none of them has anything to show
// (a picture that follows parameters which stand still) it looks only every 200 ms.
class FrameClock : private QBSlowingPoll
{
public:
    static constexpr Pace framePace { 40, 200, 25 };

    struct Listener
    {
        virtual ~Listener() = default;

        // A frame is due: whether the picture changed.
        virtual bool frameDue() = 0;
    };

    FrameClock() : QBSlowingPoll (framePace) {}

    // The listener must outlive its registration.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Back to the frame pace at once, when a listener has something to show again.
    void hurry() { wake(); }

private:
    bool poll() override;

    std::vector<Listener*> listeners;
};
