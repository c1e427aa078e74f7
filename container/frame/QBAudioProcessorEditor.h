#pragma once

#include "container/frame/QBComponent.h"

class QBProcessor;
class QBSettingsFile;
class QBSettingsStore;

// The outer editor: the window that holds the frame and scales it as a whole by window width /
// design width. The scale is kept in the common settings as "sizeRatio" and restored at the next
// opening; resizes keep the frame's proportions within a fifth and two thirds of the design size.
// The frame paints every pixel of the window, so the window is opaque: nothing that holds it (the
// plug-in wrappers fill their whole window black) is painted beneath it first.
class QBAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    // The frame's height relative to the product's editor.
    static constexpr double heightRatio = 1.0875;

    static const juce::String sizeRatioKey;
    static constexpr double defaultSizeRatio = 0.4;

    // A stored scale outside these bounds (or not a number) is not used: the window would be
    // unusably small or far larger than any resize leaves it (two thirds at most, or a host's own
    // size a little beyond).
    static constexpr double minimumStoredSizeRatio = 0.1;
    static constexpr double maximumStoredSizeRatio = 1.0;

    // The scale to open at from the stored text: the default when it is missing or not usable.
    static double sizeRatioFromSetting (const juce::String& stored);

    // The frame's height around a product editor `productHeight` high, at the design scale.
    static int frameHeightFor (int productHeight) noexcept { return (int) (productHeight * heightRatio); }

    // The window's size for a frame of `frameSize` (at the design scale) at `sizeRatio`.
    static juce::Point<int> windowSizeFor (juce::Point<int> frameSize, double sizeRatio) noexcept
    {
        return { (int) (frameSize.x * sizeRatio), (int) (frameSize.y * sizeRatio) };
    }

    QBAudioProcessorEditor (QBProcessor& processor, std::unique_ptr<juce::AudioProcessorEditor> pluginEditor);
    ~QBAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    QBComponent& getFrame() noexcept { return frame; }
    int getBaseWidth() const noexcept { return baseWidth; }
    int getBaseHeight() const noexcept { return baseHeight; }

private:
    QBSettingsFile* commonSettings() const;

    const int baseWidth;
    const int baseHeight;
    QBComponent frame;
    QBSettingsStore* properties;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBAudioProcessorEditor)
};
