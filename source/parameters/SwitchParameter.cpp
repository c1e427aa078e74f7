/*
 * Implements the switch's card-following caption and its two texts, taking the same 0.5 step as
 * every other reader of the value.
 */
#include "source/parameters/SwitchParameter.h"

#include "source/parameters/TwoState.h"

SwitchParameter::SwitchParameter (const juce::ParameterID& parameterID, const juce::StringArray& switchNames, std::atomic<int>& insertedCard)
    : juce::AudioParameterBool (parameterID, "Parameter", false),
      CardDependent (switchNames, insertedCard)
{
}

juce::String SwitchParameter::getName (int maximumStringLength) const
{
    return nameOnCard (maximumStringLength);
}

// The maximum length is ignored; 0.49 reads "OFF", 0.5 and above "ON", and NaN "OFF".
juce::String SwitchParameter::getText (float normalisedValue, int) const
{
    return two_state::isOn (normalisedValue) ? "ON" : "OFF";
}
