/*
 * The knob: a filmstrip slider given the knob sheet, loaded from the embedded data; drawing and
 * binding come from the base.
 */
#include "source/editor/panel/KnobController.h"

#include "BinaryData.h"
#include "source/editor/Pictures.h"

KnobController::KnobController (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID,
                                juce::ActionListener& hintListener)
    : FilmstripSlider (pictures::load (BinaryData::knobGrid_png, BinaryData::knobGrid_pngSize), state, parameterID,
                       hintListener)
{
}
