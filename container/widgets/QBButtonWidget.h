#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The base of every switch in the effect editor. Like the slider base, it sends its help text as
// a hover hint when the pointer enters and an empty text when it leaves; the pointer alone does
// not change the button's state, only pressing and releasing do. It keeps JUCE's toggle-button
// drawing: a switch with its own picture overrides paint.
class QBButtonWidget : public juce::ToggleButton,
                       private juce::ActionBroadcaster
{
public:
    // The listener must outlive the widget.
    explicit QBButtonWidget (juce::ActionListener& listener);
    ~QBButtonWidget() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    juce::ActionListener* listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBButtonWidget)
};
