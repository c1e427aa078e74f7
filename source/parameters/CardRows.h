#pragma once

#include "source/parameters/CardParameterTable.h"
#include "source/parameters/DSPSelection.h"

#include <array>

// One continuous card-dependent control (the wheel or a knob) on one card: its caption, unit
// label, display range in the card's units, and default in those same units.
struct CardControl
{
    const char* name;
    const char* label;
    juce::NormalisableRange<float> range;
    float defaultValue;
};

// Everything one card gives the seven parameters and the panel: one row per card, indexed by
// DSP_SEL, row 0 for no card. Adding or changing a card starts here.
struct CardRow
{
    const char* switchName;
    bool switchDefault;
    CardControl wheel;
    std::array<CardControl, 4> knobs;

    // The wheel is an LFO rate that the switch can sync to the host's tempo.
    bool wheelIsRate;

    // The panel's hover texts: the role of the wheel, the four knobs and the mode switch.
    const char* wheelHover;
    std::array<const char*, 4> knobHovers;
    const char* switchHover;

    // The screen's short captions of the wheel and the four knobs.
    std::array<const char*, 5> screenCaptions;
};

// The rows in DSP_SEL order, numCardSelections of them.
const std::array<CardRow, numCardSelections>& cardRows();

// The continuous controls in parameter order: the wheel, then knobs 1 to 4.
enum CardControlIndex
{
    wheelControl = 0,
    knob1Control,
    knob2Control,
    knob3Control,
    knob4Control,
    numCardControls
};

const CardControl& cardControl (const CardRow& row, int control);

// A column of the rows, as the parameters copy it: the switch's captions, a control's captions,
// or a control's labels, ranges and defaults normalised through the ranges.
juce::StringArray switchCaptions();
juce::StringArray controlCaptions (int control);
CardParameterTable controlTable (int control);

// The switch's default on card `card` as a parameter value (0 or 1); 0 outside the rows.
float switchDefaultFor (int card);

// The wheel reads as a rate on `card` (Notches, Vevar Ovezaz); false outside the rows.
bool wheelIsRateOn (int card);
