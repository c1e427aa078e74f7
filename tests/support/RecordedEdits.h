#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace testing_support
{
// What a host is told of its plug-in's parameters: the index of each changed value and of each
// gesture begun, in order.
struct RecordedEdits : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changes.push_back (index); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { gestures.push_back (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<int> changes, gestures;
};
} // namespace testing_support
