#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginProcessor;

// The CRT screen of the panel. For now an empty, transparent area where the screen will sit: the
// panel's own picture of the glass shows through.
class CRTComponent : public juce::Component
{
public:
    explicit CRTComponent (PluginProcessor& processor);

    // Called on every editor paint to follow the inserted card.
    void updateHelpTexts() {}

private:
    PluginProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRTComponent)
};
