/*
 * A toggle button that sends hover hints through its own private broadcaster to one listener,
 * which it registers on construction and removes on destruction.
 */
#include "container/widgets/QBButtonWidget.h"

QBButtonWidget::QBButtonWidget (juce::ActionListener& hintListener)
    : juce::ToggleButton (juce::String()),
      listener (&hintListener)
{
    addActionListener (listener);
}

QBButtonWidget::~QBButtonWidget()
{
    removeActionListener (listener);
}

void QBButtonWidget::mouseEnter (const juce::MouseEvent&)
{
    sendActionMessage (getHelpText());
}

void QBButtonWidget::mouseExit (const juce::MouseEvent&)
{
    sendActionMessage ({});
}
