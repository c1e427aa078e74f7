#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// The one 40 ms clock of the card pictures. Each picture could run a timer of its own, but timers
// started at different moments fire at different moments, and every firing wakes the message
// thread; with one clock for all of them (shared by every editor in the process) a frame wakes it
// once.
//
// A window already wakes the message thread at every refresh of its display (JUCE's vertical
// blank, 60 or 100 times a second), and paints what was asked for right after. So while a
// listener's picture sits in a window, the clock keeps its 40 ms pace on those refreshes instead
// of waking the thread 25 more times a second: a frame falls on the refresh nearest to when it is
// due, 25 a second on average, and is painted in the same wake. Without a window (an editor not
// shown yet, or no longer) a 40 ms timer runs the frames; a slow timer notices when the
// refreshes stop.
class FrameClock : private juce::Timer
{
public:
    static constexpr int intervalMs = 40;

    // How often the clock checks that the refreshes still come while it follows them, and how
    // long it waits for one before its own timer takes over.
    static constexpr int watchIntervalMs = 500;
    static constexpr int refreshTimeoutMs = 100;

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void frameDue() = 0;
    };

    ~FrameClock() override;

    // `shownIn` is the component whose window's refreshes may pace the frames: the listener's own
    // picture. Both must outlive their registration.
    void addListener (Listener* listener, juce::Component& shownIn);
    void removeListener (Listener* listener);

    // Whether the frames follow a window's refreshes at the moment (false: the 40 ms timer).
    bool followsDisplay() const noexcept { return following; }

    // Whether a refresh at `nowMs` should bring the frame due at `dueMs`: the refresh nearest to
    // that time, no more than half a refresh gap (`gapMs`, at most one frame) early.
    static bool refreshBringsFrame (double nowMs, double dueMs, double gapMs) noexcept;

    // When the frame after one shown at `nowMs` (due at `dueMs`) is due: a frame later, or a frame
    // from now when the clock fell more than a frame behind.
    static double nextDue (double nowMs, double dueMs) noexcept;

private:
    void timerCallback() override;
    void displayRefreshed();
    void runFrame();
    void followTimer();

    struct Registration
    {
        Listener* listener;
        std::unique_ptr<juce::VBlankAttachment> refreshes;
    };

    std::vector<Registration> registrations;
    bool following = false;
    double dueMs = 0.0, lastRefreshMs = 0.0, lastDisplayFrameMs = 0.0;
};
