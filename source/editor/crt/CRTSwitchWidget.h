#pragma once

#include "container/widgets/QBButtonWidget.h"
#include "source/editor/crt/CrtStyle.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A switch on the CRT screen: its parameter's name written upwards, between stars while on and
// between spaces, dimmed, while off. Attached to the same parameter as its panel twin; a click
// toggles it.
class CRTSwitchWidget : public QBButtonWidget
{
public:
    CRTSwitchWidget (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID,
                     juce::ActionListener& hintListener);
    ~CRTSwitchWidget() override;

    void paint (juce::Graphics& g) override;

    // The text as drawn for the current card and state.
    juce::String getCaption() const;

    // `name` in upper case between stars ("*BYPASS*"), or between spaces while off; "<-->" in
    // place of the name while no card is inserted (the mode switch's name is then "NONE").
    static juce::String captionFor (const juce::String& name, const juce::String& modeSwitchName, bool on);

    static constexpr float dimmedOpacity = 0.6f;

private:
    juce::AudioProcessorValueTreeState& state;
    const juce::String parameterID;
    const crt::ShadowSettings settings;
    crt::TextGlow glow { settings };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRTSwitchWidget)
};
