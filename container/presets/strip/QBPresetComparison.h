#pragma once

#include <juce_data_structures/juce_data_structures.h>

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
} // namespace QBPresetComparison
