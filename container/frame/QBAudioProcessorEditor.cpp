#include "container/frame/QBAudioProcessorEditor.h"

#include "container/processor/QBProcessor.h"
#include "container/settings/QBSettingsStore.h"

#include <cmath>

const juce::String QBAudioProcessorEditor::sizeRatioKey ("sizeRatio");

double QBAudioProcessorEditor::sizeRatioFromSetting (const juce::String& stored)
{
    const auto text = stored.trim();

    if (text.isEmpty())
        return defaultSizeRatio;

    const auto ratio = text.getDoubleValue();

    if (! std::isfinite (ratio) || ratio < minimumStoredSizeRatio || ratio > maximumStoredSizeRatio)
        return defaultSizeRatio;

    return ratio;
}

QBAudioProcessorEditor::QBAudioProcessorEditor (QBProcessor& p, std::unique_ptr<juce::AudioProcessorEditor> pluginEditor)
    : juce::AudioProcessorEditor (p),
      baseWidth (pluginEditor->getWidth()),
      baseHeight (frameHeightFor (pluginEditor->getHeight())),
      frame (p, std::move (pluginEditor), heightRatio),
      properties (&p.getApplicationProperties())
{
    setOpaque (true);
    addAndMakeVisible (frame);

    auto* limits = getConstrainer();
    limits->setFixedAspectRatio ((double) baseWidth / (double) baseHeight);
    limits->setSizeLimits (baseWidth / 5, baseHeight / 4, 2 * baseWidth / 3, 2 * baseHeight / 3);

    auto ratio = defaultSizeRatio;

    if (auto* settings = commonSettings())
        ratio = sizeRatioFromSetting (settings->getValue (sizeRatioKey));

    setResizable (true, true);

    // The stored scale is applied as it is; only later resizes go through the limits. The size the
    // window opens at is no choice of the user's.
    const QBSettingsFile::AutomaticChanges opening (commonSettings());
    const auto size = windowSizeFor ({ baseWidth, baseHeight }, ratio);
    setSize (size.x, size.y);
}

QBAudioProcessorEditor::~QBAudioProcessorEditor()
{
    properties->saveIfNeeded();
    juce::PopupMenu::dismissAllActiveMenus();
}

QBSettingsFile* QBAudioProcessorEditor::commonSettings() const
{
    return properties->getCommonSettings (true);
}

void QBAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The frame's pictures are resampled to the window's width, which leaves their last column and
    // row a shade transparent (the resampler reads past their edge): backed with the black the
    // wrappers used to paint beneath the whole window, they look as they did.
    g.setColour (juce::Colours::black);
    g.fillRect (getLocalBounds().removeFromRight (1));
    g.fillRect (getLocalBounds().removeFromBottom (1));
}

void QBAudioProcessorEditor::resized()
{
    const float ratio = (float) getWidth() / (float) baseWidth;

    if (auto* settings = commonSettings())
    {
        // Another instance may have written the file since: read it first, so that this write
        // keeps its keys.
        settings->reload();
        settings->setValue (sizeRatioKey, (double) ratio);
        settings->saveIfNeeded();
    }

    frame.setTransform (juce::AffineTransform::scale (ratio));
    frame.setBounds (0, 0, baseWidth, baseHeight);
}
