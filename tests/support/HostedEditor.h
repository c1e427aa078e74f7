#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/support/TestProcessing.h"

#include <memory>

namespace testing_support
{
// Closes a plug-in window the way a host does. JUCE 7.0.5's window embedding on the host's side
// answers a resize of the plug-in's window with an asynchronous call that holds a plain pointer to
// itself; the host lets such calls run before it closes the window.
inline void closeHostedEditor (juce::AudioPluginInstance& instance, std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    while (juce::dispatchNextMessageOnSystemQueue (true)) {}

    instance.editorBeingDeleted (editor.get());
    editor.reset();
}
} // namespace testing_support
