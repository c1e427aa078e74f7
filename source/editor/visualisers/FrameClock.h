#pragma once

#include <juce_events/juce_events.h>

// The one 40 ms clock of the card pictures. Each picture could run a timer of its own, but timers
// started at different moments fire at different moments, and every firing wakes the message
// thread; with one clock for all of them (shared by every editor in the process) a frame wakes it
// once. It runs while anything listens.
class FrameClock : private juce::Timer
{
public:
    static constexpr int intervalMs = 40;

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void frameDue() = 0;
    };

    ~FrameClock() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

private:
    void timerCallback() override;

    juce::Array<Listener*> listeners;
};
