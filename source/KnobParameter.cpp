/*
 * A float parameter that the host sees only as a plain 0 to 1 value, while its name, label,
 * default and text conversion follow the current card, looked up in `table` through `getCard()`.
 */
#include "KnobParameter.h"

namespace
{
const juce::NormalisableRange<float> hostRange { 0.0f, 1.0f, 1.0e-7f, 1.0f };
}

// The base class is built before `table`, so the initial default comes from a temporary table made
// from the same arguments; the fixed name "Parameter" is replaced by `getName`.
KnobParameter::KnobParameter (const juce::ParameterID& parameterID,
                              const juce::StringArray& names,
                              const juce::Array<juce::NormalisableRange<float>>& ranges,
                              const juce::Array<float>& defaults,
                              const juce::StringArray& labels,
                              DSP_SEL initialCard)
    : juce::AudioParameterFloat (parameterID, "Parameter", hostRange,
                                 CardParameterTable { names, labels, ranges, defaults }.defaultFor (initialCard)),
      card ((int) initialCard),
      table { names, labels, ranges, defaults }
{
}

// Default, name and label change whenever the card changes; the name is cut to
// `maximumStringLength`.
float KnobParameter::getDefaultValue() const      { return table.defaultFor (getCard()); }
juce::String KnobParameter::getName (int maximumStringLength) const { return cutName (table.nameFor (getCard()), maximumStringLength); }
juce::String KnobParameter::getLabel() const      { return table.labelFor (getCard()); }

// The step count is the default one, whatever the card's range.
int KnobParameter::getNumSteps() const
{
    return juce::AudioProcessor::getDefaultNumParameterSteps();
}

juce::String KnobParameter::getText (float value, int) const
{
    // Text goes through the current card's range, so one host value can read differently on
    // another card.
    return cardValueText (table.rangeFor (getCard()), value);
}

float KnobParameter::getValueForText (const juce::String& text) const
{
    return cardValueFromText (table.rangeFor (getCard()), text);
}
