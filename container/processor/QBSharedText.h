#pragma once

#include <juce_core/juce_core.h>

// A text that any thread may read while another replaces it. juce::String and juce::Value are not
// safe for that; here a copy is taken or replaced under a spin lock, which is held only for the
// reference-count change of the string (no allocation, no waiting on anything else).
class QBSharedText
{
public:
    void set (const juce::String& newText)
    {
        juce::String previous;

        {
            const juce::SpinLock::ScopedLockType lock (spin);
            previous = std::exchange (text, newText);
        }
        // `previous` is released here, outside the lock.
    }

    juce::String get() const
    {
        const juce::SpinLock::ScopedLockType lock (spin);
        return text;
    }

private:
    mutable juce::SpinLock spin;
    juce::String text;
};
