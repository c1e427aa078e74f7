#include <gtest/gtest.h>

#include "container/processor/QBSlowingPoll.h"

// The slowing poll's pace: busy while looks find work, stretched to the intervals the poll asks
// for, slowed after enough empty looks, quick again on waking.

namespace
{
constexpr QBSlowingPoll::Pace testPace { 40, 200, 3 };

struct ScriptedPoll : QBSlowingPoll
{
    ScriptedPoll() : QBSlowingPoll (testPace) {}

    bool finds = false;
    int intervals = 1;

    // One look, as the timer makes it.
    int look()
    {
        static_cast<juce::Timer*> (this)->timerCallback();
        return getTimerInterval();
    }

    bool poll() override { return finds; }
    int busyIntervalsToNextLook() const override { return intervals; }
};
} // namespace

TEST (SlowingPoll, KeepsTheIntervalsItIsAskedForUntilEnoughLooksFindNothing)
{
    ScriptedPoll poll;
    poll.startPolling();
    EXPECT_EQ (poll.look(), 40);

    poll.finds = true;
    poll.intervals = 3;
    EXPECT_EQ (poll.look(), 120) << "work found, the next look three intervals on";

    poll.finds = false;
    poll.intervals = 1;
    EXPECT_EQ (poll.look(), 40) << "nothing found yet not slowed: the busy pace asked for now";
    EXPECT_EQ (poll.look(), 40);
    EXPECT_EQ (poll.look(), 200) << "the third empty look slows it";
    EXPECT_EQ (poll.look(), 200);

    poll.intervals = 2;
    poll.wake();
    EXPECT_EQ (poll.look(), 80) << "woken, at the busy pace it asks for";
    poll.stopTimer();
}
