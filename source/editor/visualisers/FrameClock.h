#pragma once

#include "container/processor/QBSlowingPoll.h"

#include <vector>

// The one 40 ms clock of the card pictures. Each picture could run a timer of its own, but timers
// started at different moments fire at different moments, and every firing wakes the message
// thread; with one clock for all of them (shared by every editor in the process) a frame wakes it
// once. The clock runs only while a picture listens, and while none of them has anything to show
// (a picture that follows parameters which stand still) it looks only every 200 ms. When every
// picture knows that its next few frames look like the one shown, the clock sleeps through them
// and hands them over together when it wakes (at most maxFramesAhead).
class FrameClock : private QBSlowingPoll
{
public:
    static constexpr Pace framePace { 40, 200, 25 };
    static constexpr int maxFramesAhead = 4;

    struct Listener
    {
        virtual ~Listener() = default;

        // `frames` frames are due (each one 40 ms of the picture's time): whether it changed.
        virtual bool framesDue (int frames) = 0;

        // In how many frames the picture can first change (1: the next), as far as it knows now.
        virtual int framesUntilChange() const { return 1; }
    };

    FrameClock() : QBSlowingPoll (framePace) {}

    // The listener must outlive its registration.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Back to the frame pace at once, when a listener has something to show again.
    void hurry()
    {
        framesAhead = 1;
        wake();
    }

private:
    bool poll() override;
    int busyIntervalsToNextLook() const override { return framesAhead; }

    std::vector<Listener*> listeners;
    int framesAhead = 1; // the frames the next look stands for
};
