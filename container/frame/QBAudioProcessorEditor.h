#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The outer editor: holds the product's editor and scales the whole frame with the window.
class QBAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr float defaultSizeRatio = 0.4f;

    QBAudioProcessorEditor (juce::AudioProcessor& processor, std::unique_ptr<juce::Component> productEditor);
    ~QBAudioProcessorEditor() override;

    void resized() override;

private:
    std::unique_ptr<juce::Component> editor;
};
