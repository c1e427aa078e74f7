#include "container/processor/QBLoadedPreset.h"

#include "container/processor/QBDisplayUpdater.h"

QBLoadedPreset::QBLoadedPreset (juce::Value& pathValue, juce::Value& nameValue)
    : path (pathValue), name (nameValue)
{
    path.addListener (this);
    name.addListener (this);
}

QBLoadedPreset::~QBLoadedPreset()
{
    stopListening();
}

void QBLoadedPreset::stopListening()
{
    path.removeListener (this);
    name.removeListener (this);
}

void QBLoadedPreset::setCopy (const Texts& texts)
{
    Texts previous;

    {
        const juce::SpinLock::ScopedLockType lock (copyLock);
        previous = std::exchange (copy, texts);
    }
    // `previous` is released here, outside the lock.
}

QBLoadedPreset::Texts QBLoadedPreset::toSave() const
{
    if (QBDisplayUpdater::isOnMessageThread() && ! restorePending.load())
        return { path.toString(), name.toString() };

    return readCopy();
}

QBLoadedPreset::Texts QBLoadedPreset::readCopy() const
{
    const juce::SpinLock::ScopedLockType lock (copyLock);
    return copy;
}

void QBLoadedPreset::restore (const Texts& texts)
{
    setCopy (texts);

    if (QBDisplayUpdater::isOnMessageThread())
    {
        path.setValue (texts.path);
        name.setValue (texts.name);
        return;
    }

    restorePending.store (true);
}

void QBLoadedPreset::handOver()
{
    if (! restorePending.exchange (false))
        return;

    const auto texts = readCopy();
    path.setValue (texts.path);
    name.setValue (texts.name);
}

void QBLoadedPreset::valueChanged (juce::Value&)
{
    // A change made on the message thread (a preset loaded or saved); a restored key and name that
    // still wait for this thread are the newer ones.
    if (! restorePending.load())
        setCopy ({ path.toString(), name.toString() });
}
