#pragma once

#include "source/parameters/CardDependent.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The switch: its caption follows the card; it always reads "OFF" or "ON", stepping at 0.5 as
// every reader of its value does (source/parameters/TwoState.h).
class SwitchParameter : public juce::AudioParameterBool,
                        public CardDependent
{
public:
    SwitchParameter (const juce::ParameterID& parameterID, const juce::StringArray& names, std::atomic<int>& card);

    float getDefaultValue() const override           { return 0.0f; }
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override           { return {}; }
    int getNumSteps() const override                 { return 2; }
    bool isDiscrete() const override                 { return true; }
    bool isBoolean() const override                  { return true; }
    juce::String getText (float value, int maximumStringLength) const override;
    bool isOrientationInverted() const override      { return false; }
    bool isAutomatable() const override              { return true; }
    bool isMetaParameter() const override            { return true; }
    juce::StringArray getAllValueStrings() const override { return { "OFF", "ON" }; }
};
