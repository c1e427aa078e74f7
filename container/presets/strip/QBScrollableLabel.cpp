/*
 * Implements the scrolling label. paint measures the text and records whether it overflows.
 * mouseEnter then schedules a delayed start of the timer, and each tick advances scrollProgress,
 * which textArea turns into a leftward shift. Leaving the label, or a tick that finds the pointer
 * gone, returns the text to its start.
 */
#include "container/presets/strip/QBScrollableLabel.h"

#include <cmath>

QBScrollableLabel::QBScrollableLabel() = default;

QBScrollableLabel::~QBScrollableLabel()
{
    stopTimer();
}

juce::Rectangle<int> QBScrollableLabel::textArea (juce::Rectangle<int> bounds, juce::BorderSize<int> border,
                                                  int textWidth, float progress)
{
    auto area = border.subtractedFrom (bounds);
    const int room = area.getWidth();

    if (textWidth > room && progress > 0.0f)
    {
        // For example, a text 300 wide in a room of 200 at progress 0.5 shifts left by (int) (0.5
        // * 100) = 50.
        const auto shift = (int) (progress * (float) (textWidth - room));
        // The box is as wide as the whole text, so drawFittedText has room for all of it and needs
        // no ellipsis while scrolled.
        area = area.withX (border.getLeft() - shift).withWidth (textWidth);
    }

    return area;
}

void QBScrollableLabel::mouseEnter (const juce::MouseEvent&)
{
    if (! needsScroll)
        return;

    // The delayed start does nothing once the label is gone, or once the pointer has left it since:
    // a menu opened from the label makes JUCE report the pointer's leaving at once, and keeps
    // every later leaving from the label until the menu has closed.
    const auto request = ++scrollRequest;

    juce::Timer::callAfterDelay (hoverDelayMs, [safeThis = juce::Component::SafePointer<QBScrollableLabel> (this), request]
    {
        if (safeThis != nullptr && safeThis->scrollRequest == request)
            safeThis->startTimer (scrollIntervalMs);
    });
}

void QBScrollableLabel::mouseExit (const juce::MouseEvent&)
{
    returnToStart();
}

void QBScrollableLabel::returnToStart()
{
    ++scrollRequest;
    stopTimer();

    if (scrollProgress != 0.0f)
    {
        scrollProgress = 0.0f;
        repaint();
    }
}

void QBScrollableLabel::timerCallback()
{
    if (! isMouseOver())
    {
        returnToStart();
        return;
    }

    if (scrollProgress < 1.0f)
    {
        // Each 41 ms tick adds 0.02, so the text's end is reached after about fifty-one ticks, a
        // little over two seconds.
        scrollProgress += scrollStep;
        repaint();
    }
    else
    {
        stopTimer();
    }
}

void QBScrollableLabel::paint (juce::Graphics& g)
{
    const auto currentFont = getFont();
    const auto text = getText();
    const auto labelBorder = getBorderSize();
    const auto bounds = getLocalBounds();

    const auto textWidth = (int) std::ceil (currentFont.getStringWidthFloat (text));
    // This is set during painting, so it reflects the latest text and size. A pointer that arrives
    // before the first paint starts no scroll.
    needsScroll = textWidth > labelBorder.subtractedFrom (bounds).getWidth();

    g.setColour (findColour (juce::Label::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), 4.0f);

    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (currentFont);
    g.drawFittedText (text, textArea (bounds, labelBorder, textWidth, scrollProgress), getJustificationType(), 1, 1.0f);
}
