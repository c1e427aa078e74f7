#pragma once

#include "container/processor/QBSlowingPoll.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// Tells the host that parameter information changed, and repaints the editor.
//
// A host expects to hear of parameter changes on the thread it calls in on: a host thread restoring
// its project, or its UI thread. So a request is carried out at once on any thread but an audio
// thread. An audio thread (one that has run the processor's blocks) may neither lock nor wait, so
// there a request only sets a lock-free flag, which a timer on the message thread carries out.
// Editor repaints belong to the message thread: from any other thread they wait for the timer too.
// The timer polls every 40 ms; after a second with nothing to carry out it slows to 200 ms, so that
// an idle processor wakes the message thread 5 times a second instead of 25, and it is quick again
// from the first request it finds (QBSlowingPoll).
//
// The timer reaches into the processor, so the processor stops it (stop()) before anything it
// touches is destroyed.
class QBDisplayUpdater : private QBSlowingPoll
{
public:
    static constexpr Pace updatePace { 40, 200, 25 };

    // `alsoOnFlush` runs on the message thread at every flush: work that other threads leave for it.
    explicit QBDisplayUpdater (juce::AudioProcessor& processorToUpdate, std::function<void()> alsoOnFlush = {});
    ~QBDisplayUpdater() override;

    // Tells the host once that the information of parameter `index` (0..31) changed.
    void parameterInfoChanged (int index);

    // Repaints the active editor, if any.
    void repaintEditor();

    // Carries out every pending request; message thread only. Returns whether there was one (the
    // work passed to the constructor aside).
    bool flush();

    // Stops the timer and waits for a callback that is running on the message thread to end, so
    // that none runs afterwards. Any thread; a second call does nothing.
    void stop();

    // Marks the calling thread as an audio thread for the rest of its life; called at the start
    // of every block. Lock-free and allocation-free.
    static void markAudioThread() noexcept;

    // Whether the calling thread has run blocks and is not the message thread (a host that renders
    // offline on its message thread gets its refreshes at once there).
    static bool isOnAudioThread() noexcept;

    static bool isOnMessageThread() noexcept;

private:
    bool poll() override { return flush(); }
    void announceParameterInfo();

    juce::AudioProcessor& processor;
    const std::function<void()> messageThreadWork;
    std::atomic<uint32_t> pendingParameters { 0 };
    std::atomic<bool> pendingRepaint { false };
    std::atomic<bool> stopped { false };
};
