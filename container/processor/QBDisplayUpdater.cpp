#include "container/processor/QBDisplayUpdater.h"

namespace
{
// Set once on each thread that runs blocks. Initial-exec keeps it in the thread's static block,
// so the first touch on a new audio thread does not allocate, even inside a plug-in library
// that a host loaded at run time.
[[gnu::tls_model ("initial-exec")]] thread_local bool runsAudio = false;
} // namespace

QBDisplayUpdater::QBDisplayUpdater (juce::AudioProcessor& processorToUpdate, std::function<void()> alsoOnFlush)
    : QBSlowingPoll (updatePace), processor (processorToUpdate), messageThreadWork (std::move (alsoOnFlush))
{
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startPolling();
}

QBDisplayUpdater::~QBDisplayUpdater()
{
    stop();
}

void QBDisplayUpdater::markAudioThread() noexcept
{
    runsAudio = true;
}

bool QBDisplayUpdater::isOnMessageThread() noexcept
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}

bool QBDisplayUpdater::isOnAudioThread() noexcept
{
    return runsAudio && ! isOnMessageThread();
}

void QBDisplayUpdater::parameterInfoChanged (int index)
{
    jassert (index >= 0 && index < 32);

    if (isOnAudioThread())
        pendingParameters.fetch_or (1u << (uint32_t) index);
    else
        announceParameterInfo();
}

void QBDisplayUpdater::repaintEditor()
{
    pendingRepaint.store (true);

    if (isOnMessageThread())
        flush();
}

void QBDisplayUpdater::announceParameterInfo()
{
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withParameterInfoChanged (true));
}

bool QBDisplayUpdater::flush()
{
    if (messageThreadWork)
        messageThreadWork();

    const auto parameters = pendingParameters.exchange (0);

    for (uint32_t bits = parameters; bits != 0; bits &= bits - 1)
        announceParameterInfo();

    const bool repaint = pendingRepaint.exchange (false);

    if (repaint)
        if (auto* editor = processor.getActiveEditor())
            editor->repaint();

    return parameters != 0 || repaint;
}

void QBDisplayUpdater::stop()
{
    if (stopped.exchange (true))
        return;

    // A timer callback runs inside a message on the message thread. Holding the message manager's
    // lock means the message thread is between messages, so once the timer is stopped under it no
    // callback is running or can start.
    if (isTimerRunning() && ! isOnMessageThread())
    {
        const juce::MessageManagerLock messageThreadIsIdle;
        stopTimer();
        return;
    }

    stopTimer();
}
