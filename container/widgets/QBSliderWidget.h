#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The base of every slider in the effect editor (panel knobs, the wheel, the screen's bars). It
// sends its help text as a hover hint to the listener when the pointer enters and an empty text
// when it leaves. Dragging hides the cursor, needs 625 pixels for the whole range and never jumps
// the value to the pointer, so a click alone changes nothing.
class QBSliderWidget : public juce::Slider,
                       private juce::ActionBroadcaster
{
public:
    static constexpr int dragDistanceForFullRange = 625;

    // The parameter state is taken for the derived widgets' attachments; the base keeps nothing
    // of it. The listener must outlive the widget.
    QBSliderWidget (juce::AudioProcessorValueTreeState& state,
                    juce::ActionListener& listener,
                    juce::Slider::SliderStyle style,
                    juce::Slider::TextEntryBoxPosition textBoxPosition);
    ~QBSliderWidget() override;

    // The base classes' own handling is skipped on purpose: the hint is the only hover effect.
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    juce::ActionListener* listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBSliderWidget)
};
