#pragma once

#include "container/widgets/QBSliderWidget.h"

// One of the four panel knobs: a cell of the 10 x 10 knob filmstrip, bound to its parameter.
class KnobController : public QBSliderWidget
{
public:
    KnobController (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID, juce::ActionListener& hintListener);
    ~KnobController() override;

    class SliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        SliderLookAndFeel();

        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

        juce::Image filmstrip;
    };

private:
    SliderLookAndFeel lookAndFeel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobController)
};
