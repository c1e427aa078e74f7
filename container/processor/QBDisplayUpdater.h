#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// Carries host-display refreshes and editor repaints to the message thread. Requests made on
// the message thread run at once; from any other thread (a host thread restoring state, the
// audio thread running automation) they only set lock-free flags, which a timer on the message
// thread then carries out. Nothing here allocates or locks on the requesting thread.
class QBDisplayUpdater : private juce::Timer
{
public:
    static constexpr int pollIntervalMs = 40;

    explicit QBDisplayUpdater (juce::AudioProcessor& processorToUpdate);
    ~QBDisplayUpdater() override;

    // Tells the host once that the information of parameter `index` (0..31) changed.
    void parameterInfoChanged (int index);

    // Repaints the active editor, if any.
    void repaintEditor();

    // Carries out every pending request; message thread only.
    void flush();

private:
    void timerCallback() override { flush(); }
    static bool onMessageThread();

    juce::AudioProcessor& processor;
    std::atomic<uint32_t> pendingParameters { 0 };
    std::atomic<bool> pendingRepaint { false };
};
