#pragma once

#include "source/editor/panel/FilmstripSlider.h"

// One of the four panel knobs: a cell of the 10 x 10 knob filmstrip, bound to its parameter.
class KnobController : public FilmstripSlider
{
public:
    KnobController (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID, juce::ActionListener& hintListener);
};
