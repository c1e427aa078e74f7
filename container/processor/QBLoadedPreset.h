#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

// The loaded preset's key (the preset path) and name, as the editor shows them and a saved state
// holds them.
//
// The two juce::Values belong to the message thread: the preset strip reads, sets and listens to
// them there. A host saves and restores on threads of its own, so a copy that any thread may read
// is kept beside them, and a key and name that a host thread restores wait here until the message
// thread takes them over (handOver()). The editor thus reads only what the restoring thread
// handed over, never a value while another thread sets it.
class QBLoadedPreset : private juce::Value::Listener
{
public:
    struct Texts
    {
        juce::String path, name;
    };

    QBLoadedPreset (juce::Value& path, juce::Value& name);
    ~QBLoadedPreset() override;

    // What a state saved now holds. Any thread: on the message thread the values themselves (their
    // change notifications, which keep the copy, come later), unless a restore still waits.
    Texts toSave() const;

    // The key and name a new processor starts with, or a restored state's: set at once on the
    // message thread, otherwise kept for the message thread's next handOver(). Even a processor's
    // set-up may not set the values on another thread: a value's change is announced on the message
    // thread, which then reads both values while this thread may still be setting the other.
    void restore (const Texts& texts);

    // Message thread: takes over what another thread restored.
    void handOver();

    // No more change notifications; on the message thread, or while it is held idle.
    void stopListening();

private:
    void valueChanged (juce::Value&) override;
    void setCopy (const Texts& texts);
    Texts readCopy() const;

    juce::Value& path;
    juce::Value& name;

    // Held only while the two texts are copied or exchanged (reference counts, no allocation).
    mutable juce::SpinLock copyLock;
    Texts copy;
    std::atomic<bool> restorePending { false };
};
