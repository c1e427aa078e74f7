#pragma once

#include "container/widgets/QBSliderWidget.h"

// A panel slider drawn as a cell of a 10 x 10 filmstrip and bound to its parameter: the knobs and
// the wheel differ only in their picture.
class FilmstripSlider : public QBSliderWidget
{
public:
    FilmstripSlider (juce::Image filmstrip, juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID,
                     juce::ActionListener& hintListener);
    ~FilmstripSlider() override;

    class SliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        SliderLookAndFeel (const FilmstripSlider& owner, juce::Image sheet);

        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

        juce::Image filmstrip;

    private:
        const FilmstripSlider& owner;
    };

protected:
    // The position, 0..1, that the picture shows for the slider at `sliderProportion`: the same,
    // unless a slider shows its value in steps.
    virtual float shownProportion (float sliderProportion) const { return sliderProportion; }

private:
    SliderLookAndFeel lookAndFeel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmstripSlider)
};
