#pragma once

#include "container/widgets/QBSliderWidget.h"

// The panel wheel: a cell of the 10 x 10 wheel filmstrip, bound to its parameter ("WHEEL").
class WheelController : public QBSliderWidget
{
public:
    WheelController (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID, juce::ActionListener& hintListener);
    ~WheelController() override;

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WheelController)
};
