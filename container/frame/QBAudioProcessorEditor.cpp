#include "container/frame/QBAudioProcessorEditor.h"

QBAudioProcessorEditor::QBAudioProcessorEditor (juce::AudioProcessor& p, std::unique_ptr<juce::Component> productEditor)
    : juce::AudioProcessorEditor (p),
      editor (std::move (productEditor))
{
    addAndMakeVisible (*editor);
    setSize (juce::roundToInt ((float) editor->getWidth() * defaultSizeRatio),
             juce::roundToInt ((float) editor->getHeight() * defaultSizeRatio));
}

QBAudioProcessorEditor::~QBAudioProcessorEditor() = default;

void QBAudioProcessorEditor::resized()
{
    const float scale = (float) getWidth() / (float) juce::jmax (1, editor->getWidth());
    editor->setTransform (juce::AffineTransform::scale (scale));
}
