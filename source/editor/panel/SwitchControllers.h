#pragma once

#include "source/editor/panel/MaskedSwitch.h"

// The bypass switch ("BYPASS").
class SwitchController1 : public MaskedSwitch
{
public:
    SwitchController1 (juce::AudioProcessorValueTreeState& state, juce::ActionListener& hintListener);
};

// The mode switch ("SWITCH"): sync, wet only, gorge or cross-talk, following the card.
class SwitchController2 : public MaskedSwitch
{
public:
    SwitchController2 (juce::AudioProcessorValueTreeState& state, juce::ActionListener& hintListener);
};
