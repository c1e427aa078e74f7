#include "source/editor/panel/WheelController.h"

#include "BinaryData.h"
#include "source/editor/Pictures.h"

WheelController::WheelController (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID,
                                  juce::ActionListener& hintListener)
    : FilmstripSlider (pictures::load (BinaryData::wheelGrid_png, BinaryData::wheelGrid_pngSize), state, parameterID,
                       hintListener)
{
}
