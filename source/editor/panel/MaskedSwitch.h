#pragma once

#include "container/widgets/QBButtonWidget.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A panel toggle switch bound to a parameter. While off it draws its lever picture through its
// mask; while on it draws nothing, and the panel picture behind it (the lever up) shows through.
class MaskedSwitch : public QBButtonWidget
{
public:
    MaskedSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                  juce::ActionListener& hintListener, const juce::Image& picture, const juce::Image& pictureMask);
    ~MaskedSwitch() override;

    void paint (juce::Graphics& g) override;

private:
    // The lever picture as its mask lets it through, masked once when the switch is built.
    juce::Image image;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MaskedSwitch)
};
