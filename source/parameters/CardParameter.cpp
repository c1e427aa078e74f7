/*
 * Implements a float parameter whose stored value stays on 0..1 for hosts, while its name, unit
 * label, default and value texts are looked up per card. Each lookup reads the shared
 * inserted-card atomic at call time, so inserting a card changes what the next query reports
 * without touching the stored value. Value texts go through the current card's display range in
 * cardValueText and cardValueFromText.
 */
#include "source/parameters/CardParameter.h"

namespace
{
// Hosts see every card parameter on 0..1; the card's units exist only in texts and the mapping.
const juce::NormalisableRange<float> hostRange { 0.0f, 1.0f, 1.0e-7f, 1.0f };
}

// Base classes are built before the `table` member, so the base's default comes from a temporary
// table made from the same arrays, for the card inserted at construction time.
CardParameter::CardParameter (const juce::ParameterID& parameterID,
                              const juce::StringArray& namesByCard,
                              const juce::Array<juce::NormalisableRange<float>>& ranges,
                              const juce::Array<float>& defaults,
                              const juce::StringArray& labels,
                              std::atomic<int>& insertedCard)
    : juce::AudioParameterFloat (parameterID, "Parameter", hostRange,
                                 CardParameterTable { labels, ranges, defaults }.defaultFor (insertedCard.load())),
      CardDependent (namesByCard, insertedCard),
      table { labels, ranges, defaults }
{
}

// Out of the table's range this is 0.
float CardParameter::getDefaultValue() const      { return table.defaultFor (getCard()); }
juce::String CardParameter::getLabel() const      { return table.labelFor (getCard()); }

juce::String CardParameter::getName (int maximumStringLength) const
{
    return nameOnCard (maximumStringLength);
}

// JUCE's default step count, whatever the card, so hosts treat the parameter as continuous.
int CardParameter::getNumSteps() const
{
    return juce::AudioProcessor::getDefaultNumParameterSteps();
}

// The maximum length is ignored; a value outside 0..1 is clamped and a non-finite one reads as 0.
juce::String CardParameter::getText (float normalisedValue, int) const
{
    return cardValueText (table.rangeFor (getCard()), normalisedValue);
}

// Text that holds no number reads as 0 in the card's units and is clamped into the range; on a
// −24..24 range that gives 0.5.
float CardParameter::getValueForText (const juce::String& text) const
{
    return cardValueFromText (table.rangeFor (getCard()), text);
}
