#pragma once

#include "source/editor/panel/FilmstripSlider.h"

// The panel wheel: a cell of the 10 x 10 wheel filmstrip, bound to its parameter ("WHEEL").
class WheelController : public FilmstripSlider
{
public:
    WheelController (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID, juce::ActionListener& hintListener);
};
