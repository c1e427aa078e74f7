/*
 * A slider base that reports hover hints through its own broadcaster to one listener. It sets the
 * cursor and drag behaviour once, at construction.
 */
#include "container/widgets/QBSliderWidget.h"

QBSliderWidget::QBSliderWidget (juce::AudioProcessorValueTreeState&,
                                juce::ActionListener& hintListener,
                                juce::Slider::SliderStyle style,
                                juce::Slider::TextEntryBoxPosition textBoxPosition)
    : juce::Slider (style, textBoxPosition),
      listener (&hintListener)
{
    addActionListener (listener);

    // The pointer would only hide the picture under it while dragging.
    onDragStart = [this] { setMouseCursor (juce::MouseCursor::NoCursor); };
    onDragEnd = [this] { setMouseCursor (juce::MouseCursor::NormalCursor); };

    // In the linear drag modes, a drag of 625 pixels covers the whole range, so 100 pixels move
    // the value by 16 percent.
    setMouseDragSensitivity (dragDistanceForFullRange);
    // With snapping off, a click on the track starts a drag from the current value instead of
    // jumping to the pointer.
    setSliderSnapsToMousePosition (false);
}

QBSliderWidget::~QBSliderWidget()
{
    removeActionListener (listener);
}

void QBSliderWidget::mouseEnter (const juce::MouseEvent&)
{
    sendActionMessage (getHelpText());
}

void QBSliderWidget::mouseExit (const juce::MouseEvent&)
{
    sendActionMessage ({});
}
