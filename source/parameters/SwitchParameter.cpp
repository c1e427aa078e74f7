#include "source/parameters/SwitchParameter.h"

SwitchParameter::SwitchParameter (const juce::ParameterID& parameterID, const juce::StringArray& switchNames, DSP_SEL initialCard)
    : juce::AudioParameterBool (parameterID, "Parameter", false),
      CardDependent (switchNames, initialCard)
{
}

juce::String SwitchParameter::getName (int maximumStringLength) const
{
    return nameOnCard (maximumStringLength);
}

juce::String SwitchParameter::getText (float normalisedValue, int) const
{
    return normalisedValue == 0.0f ? "OFF" : "ON";
}
