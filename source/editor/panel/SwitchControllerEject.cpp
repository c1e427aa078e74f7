/*
 * Makes the eject click area a toggle button with the hint "Select Effect".
 */
#include "source/editor/panel/SwitchControllerEject.h"

SwitchControllerEject::SwitchControllerEject (juce::ActionListener& hintListener)
    : QBButtonWidget (hintListener)
{
    setToggleable (true);
    setHelpText ("Select Effect");
}
