#pragma once

#include "container/widgets/QBSliderWidget.h"
#include "source/editor/crt/CrtBarGeometry.h"
#include "source/editor/crt/CrtStyle.h"

// A phosphor bar on the CRT screen that mirrors a parameter: its value text above, a frame with
// the bar inside below, all glowing. It is attached to the same parameter as its panel twin, so
// moving either moves both, and carries the same hover text. The three kinds differ only in where
// they draw (CrtBarGeometry.h); JUCE's bar slider styles hand the look-and-feel the widget's
// bounds less 1 on every side, which is the area that geometry is written for.
class CRTBarWidget : public QBSliderWidget
{
public:
    ~CRTBarWidget() override;

    // The parameter's current text directly followed by its unit.
    juce::String getValueText() const;

    // Where the text, frame and bar are drawn for the current value.
    crt::BarGeometry getGeometry();

    // A double-click, or an alt-click, returns the bar to its parameter's default, which follows
    // the inserted card.
    void updateDoubleClickDefault();

protected:
    CRTBarWidget (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID,
                  juce::ActionListener& hintListener, juce::Slider::SliderStyle style, float fontHeight);

    virtual crt::BarGeometry geometryFor (juce::Rectangle<int> barArea, float value) const = 0;

    juce::RangedAudioParameter& parameter;

private:
    class SliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        SliderLookAndFeel (CRTBarWidget& owner, float fontHeight);

        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                               juce::Slider&) override;

    private:
        CRTBarWidget& owner;
        const float fontHeight;
        juce::Path framePath, barPath;
        const crt::ShadowSettings settings;
        crt::ShapeGlow frameGlow { settings }, barGlow { settings };
        crt::TextGlow textGlow { settings };
    };

    float normalisedValue();

    SliderLookAndFeel lookAndFeel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRTBarWidget)
};

// The wheel: a horizontal bar under large text.
class CRTWheelWidget : public CRTBarWidget
{
public:
    CRTWheelWidget (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID, juce::ActionListener& hintListener);

private:
    crt::BarGeometry geometryFor (juce::Rectangle<int> barArea, float value) const override;
};

// Knob 1: as the wheel, but on cards whose range reaches below zero the bar grows from the middle.
class CRTKnob1Widget : public CRTBarWidget
{
public:
    CRTKnob1Widget (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID, juce::ActionListener& hintListener);

private:
    crt::BarGeometry geometryFor (juce::Rectangle<int> barArea, float value) const override;
};

// Knobs 2 to 4: vertical bars under smaller text.
class CRTKnob2Widget : public CRTBarWidget
{
public:
    CRTKnob2Widget (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID, juce::ActionListener& hintListener);

private:
    crt::BarGeometry geometryFor (juce::Rectangle<int> barArea, float value) const override;
};
