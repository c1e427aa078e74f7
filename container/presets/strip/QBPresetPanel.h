#pragma once

#include "container/presets/strip/PresetLabel.h"
#include "container/presets/strip/QBStripButtons.h"

// The header's preset strip: the favourite heart at its left end, the loaded preset's name in the
// middle, previous above next at its right end, over a background picture.
class QBPresetPanel : public juce::Component
{
public:
    // Where the strip's parts go in a W x H strip: the heart in a square-ish cell with a margin,
    // the arrows stacked in a cell of the same width at the right end, the name between.
    struct Layout
    {
        juce::Rectangle<int> heart, arrowUp, arrowDown, label;
    };

    static Layout computeLayout (int width, int height);

    explicit QBPresetPanel (QBPresetManager& processorManager);
    ~QBPresetPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    ArrowUp& getArrowUp() noexcept { return arrowUp; }
    ArrowDown& getArrowDown() noexcept { return arrowDown; }
    FavouriteButton& getFavouriteButton() noexcept { return favouriteButton; }
    PresetLabel& getPresetLabel() noexcept { return presetLabel; }

    // The background picture's proportions, which the header keeps when it sizes the strip.
    const juce::Image& getBackground() const noexcept { return background; }

private:
    // Shows whether the loaded preset is a favourite of the processor's manager.
    void refreshHeart();

    juce::Image background;
    ArrowUp arrowUp;
    ArrowDown arrowDown;
    FavouriteButton favouriteButton;
    PresetLabel presetLabel;
    QBPresetManager& presetManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBPresetPanel)
};
