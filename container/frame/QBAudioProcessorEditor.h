#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The outer editor: a frame at a fixed design size that holds the product's editor between a
// header and a footer, scaled as a whole by window width / design width.
class QBAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr double defaultSizeRatio = 0.4;

    // The frame is this much taller than the product's editor; the header takes 60 % of the extra
    // height, the footer 40 %, and the product's editor the rest of its own height.
    static constexpr double heightRatio = 1.0875;

    struct FrameLayout
    {
        juce::Rectangle<int> frame, header, editor, footer;
    };

    // The design geometry for a product editor of the given size (1800 x 1830 gives a 1800 x 1990
    // frame with a 104-unit header, a 69-unit footer and 1817 units for the editor).
    static FrameLayout layoutFor (int editorWidth, int editorHeight) noexcept;

    QBAudioProcessorEditor (juce::AudioProcessor& processor, std::unique_ptr<juce::AudioProcessorEditor> productEditor);
    ~QBAudioProcessorEditor() override;

    void resized() override;

private:
    struct Frame : juce::Component
    {
        void paint (juce::Graphics& g) override;
    };

    const FrameLayout layout;
    Frame frame;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBAudioProcessorEditor)
};
