/*
 * Binds each panel switch to its parameter and hands MaskedSwitch the switch picture and its mask,
 * both loaded from the embedded binary data.
 */
#include "source/editor/panel/SwitchControllers.h"

#include "BinaryData.h"
#include "source/editor/Pictures.h"

// The first switch is bound to "BYPASS".
SwitchController1::SwitchController1 (juce::AudioProcessorValueTreeState& state, juce::ActionListener& hintListener)
    : MaskedSwitch (state, "BYPASS", hintListener,
                    pictures::load (BinaryData::switch1_png, BinaryData::switch1_pngSize),
                    pictures::load (BinaryData::Switch_1_Mask_png, BinaryData::Switch_1_Mask_pngSize))
{
}

// The second switch is bound to "SWITCH" with its own picture and mask.
SwitchController2::SwitchController2 (juce::AudioProcessorValueTreeState& state, juce::ActionListener& hintListener)
    : MaskedSwitch (state, "SWITCH", hintListener,
                    pictures::load (BinaryData::switch2_png, BinaryData::switch2_pngSize),
                    pictures::load (BinaryData::switch_2_mask_png, BinaryData::switch_2_mask_pngSize))
{
}
