#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Whether the parameters differ from a stored preset, to three decimals: the preset strip marks
// such a state as modified.
namespace QBPresetComparison
{
// A stored value to compare: value x 1000 in single precision, rounded half away from zero.
float thousandths (const juce::var& value);

// Compares the "value" of every parameter child of the reference with the live child of the same
// "id" (0 when the live state lacks it). Root attributes, the card among them, take no part, and
// reference children without an id are skipped.
bool differs (const juce::ValueTree& live, const juce::ValueTree& reference);

// The parameters' values as the state's tree holds them ("PARAM" children with "id" and "value"),
// read from the parameters' own atomic values: the tree itself may be replaced by a host thread
// at any moment, so the message thread never reads it.
juce::ValueTree currentValues (const juce::AudioProcessorValueTreeState& state);
} // namespace QBPresetComparison
