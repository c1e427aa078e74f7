#include "source/parameters/SwitchParameter.h"

#include "source/parameters/CardParameterTable.h"

SwitchParameter::SwitchParameter (const juce::ParameterID& parameterID, const juce::StringArray& switchNames, DSP_SEL initialCard)
    : juce::AudioParameterBool (parameterID, "Parameter", false),
      card ((int) initialCard),
      names (switchNames)
{
}

juce::String SwitchParameter::getName (int maximumStringLength) const
{
    return cutName (names[getCard()], maximumStringLength);
}

juce::String SwitchParameter::getText (float normalisedValue, int) const
{
    return normalisedValue == 0.0f ? "OFF" : "ON";
}
