#pragma once

#include "source/editor/visualisers/CardPicture.h"
#include "source/editor/visualisers/FrameClock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <vector>

// A card picture that follows parameters. A parameter can change on any thread (the host's audio
// thread among them), so a change only stores the value derived from the parameters in an atomic
// and marks the picture as stale; the repaint happens on the message thread: at once when the
// change comes from there, otherwise at the next look of the pictures' clock (within 40 ms, or
// 200 ms after a second in which no picture changed). Nothing here allocates, locks or waits on
// the changing thread.
//
// It listens on the parameter objects themselves (whose listener list is guarded), not on the
// processor's listener list, and takes the parameters' current values when it is built, so the
// picture is right from the moment the editor opens.
class FollowingVisualiser : public CardPicture,
                            private juce::AudioProcessorParameter::Listener,
                            private FrameClock::Listener
{
public:
    ~FollowingVisualiser() override;

    // The latest value derived from the followed parameters.
    double getFollowedValue() const noexcept { return value.load (std::memory_order_acquire); }

protected:
    // `derive` reads the followed parameters only (it may run on any thread, also while the
    // derived class is being destroyed) and gives the value that the picture shows.
    FollowingVisualiser (std::vector<juce::AudioProcessorParameter*> followed, std::function<double()> derive);

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    bool framesDue (int frames) override;
    int framesUntilChange() const override;

    const std::vector<juce::AudioProcessorParameter*> followed;
    const std::function<double()> derive;
    std::atomic<double> value;
    std::atomic<bool> stale { false };
    juce::SharedResourcePointer<FrameClock> clock;
};
