#pragma once

#include "container/widgets/QBButtonWidget.h"

// The invisible click area over the card slot and its eject lever; the editor paints both and
// decides what a click does.
class SwitchControllerEject : public QBButtonWidget
{
public:
    explicit SwitchControllerEject (juce::ActionListener& hintListener);

    void paint (juce::Graphics&) override {}
};
