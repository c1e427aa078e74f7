#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A label that shows a text too long for it with an ellipsis and, while the pointer rests on it,
// slides the text left until its end is visible. When the pointer leaves, the text returns to its
// start and a scroll still waiting to begin is called off.
class QBScrollableLabel : public juce::Label,
                          protected juce::Timer
{
public:
    static constexpr int scrollIntervalMs = 41;
    static constexpr float scrollStep = 0.02f;

    QBScrollableLabel();
    ~QBScrollableLabel() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Where the text box lies: shifted left by the scrolled part of the overflow and as wide as the
    // text while scrolled, else the label less its border.
    static juce::Rectangle<int> textArea (juce::Rectangle<int> bounds, juce::BorderSize<int> border,
                                          int textWidth, float progress);

    float getScrollProgress() const noexcept { return scrollProgress; }
    bool getNeedsScroll() const noexcept { return needsScroll; }

protected:
    void timerCallback() override;

    // How far a long text has scrolled, 0..1; fifty steps of 0.02 in single precision end just
    // below 1, so the last step leaves it a little above.
    float scrollProgress = 0.0f;
    int hoverDelayMs = 500;

    // The last paint found the text wider than the room for it.
    bool needsScroll = false;

private:
    // Calls off a pending start, stops scrolling and shows the text from its start.
    void returnToStart();

    // Counts the pointer's arrivals and departures: a delayed start runs only for the latest.
    int scrollRequest = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBScrollableLabel)
};
