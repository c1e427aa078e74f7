#include "container/processor/QBDisplayUpdater.h"

QBDisplayUpdater::QBDisplayUpdater (juce::AudioProcessor& processorToUpdate)
    : processor (processorToUpdate)
{
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (pollIntervalMs);
}

QBDisplayUpdater::~QBDisplayUpdater()
{
    stopTimer();
}

bool QBDisplayUpdater::onMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}

void QBDisplayUpdater::parameterInfoChanged (int index)
{
    jassert (index >= 0 && index < 32);
    pendingParameters.fetch_or (1u << (uint32_t) index);

    if (onMessageThread())
        flush();
}

void QBDisplayUpdater::repaintEditor()
{
    pendingRepaint.store (true);

    if (onMessageThread())
        flush();
}

void QBDisplayUpdater::flush()
{
    const auto parameters = pendingParameters.exchange (0);

    for (uint32_t bits = parameters; bits != 0; bits &= bits - 1)
        processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withParameterInfoChanged (true));

    if (pendingRepaint.exchange (false))
        if (auto* editor = processor.getActiveEditor())
            editor->repaint();
}
