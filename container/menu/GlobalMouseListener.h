#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Closes a pop-down on the next mouse press anywhere in the program's windows. Registered with
// the desktop while the pop-down is open; the press hides it and the listener takes itself off.
// Presses in windows of other programs (the host's own) never reach it.
template <typename Owner>
class GlobalMouseListener : public juce::MouseListener
{
public:
    explicit GlobalMouseListener (Owner& ownerToClose) : owner (ownerToClose) {}

    ~GlobalMouseListener() override
    {
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
    }

    void mouseDown (const juce::MouseEvent&) override
    {
        owner.setVisible (false);
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
    }

private:
    Owner& owner;

    JUCE_DECLARE_NON_COPYABLE (GlobalMouseListener)
};
