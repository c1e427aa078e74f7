#include "container/frame/QBAudioProcessorEditor.h"

QBAudioProcessorEditor::FrameLayout QBAudioProcessorEditor::layoutFor (int editorWidth, int editorHeight) noexcept
{
    const auto frameHeight = (int) (editorHeight * heightRatio);
    const auto extra = (heightRatio - 1.0) * frameHeight;
    const auto headerHeight = (int) (0.6 * extra);
    const auto footerHeight = (int) (0.4 * extra);

    FrameLayout result;
    result.frame = { 0, 0, editorWidth, frameHeight };
    result.header = { 0, 0, editorWidth, headerHeight };
    result.footer = { 0, frameHeight - footerHeight, editorWidth, footerHeight };
    result.editor = { 0, headerHeight, editorWidth, frameHeight - headerHeight - footerHeight };
    return result;
}

QBAudioProcessorEditor::QBAudioProcessorEditor (juce::AudioProcessor& p, std::unique_ptr<juce::AudioProcessorEditor> productEditor)
    : juce::AudioProcessorEditor (p),
      layout (layoutFor (productEditor->getWidth(), productEditor->getHeight())),
      editor (std::move (productEditor))
{
    addAndMakeVisible (frame);
    frame.setBounds (layout.frame);
    frame.addAndMakeVisible (*editor);
    editor->setBounds (layout.editor);

    setSize ((int) (layout.frame.getWidth() * defaultSizeRatio), (int) (layout.frame.getHeight() * defaultSizeRatio));
}

QBAudioProcessorEditor::~QBAudioProcessorEditor()
{
    // A menu still open would outlive the look-and-feel that draws it.
    juce::PopupMenu::dismissAllActiveMenus();
}

void QBAudioProcessorEditor::resized()
{
    frame.setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) juce::jmax (1, layout.frame.getWidth())));
}

void QBAudioProcessorEditor::Frame::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff222222));
}
