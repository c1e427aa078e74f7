#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The hover texts of the panel controls for each card: the role each control plays on that card,
// as the footer shows it. Distinct from the parameters' own names.
struct PanelHoverTexts
{
    const char* wheel;
    const char* knobs[4];
    const char* bypass;
    const char* modeSwitch;

    // Gives the controls their texts: the wheel, knobs 1 to 4, the bypass and the mode switch, in
    // that order (the panel's controls, or the screen's mirrors of them).
    void applyTo (const std::array<juce::Component*, 7>& controls) const;
};

// The texts for card `card` (the inserted card, 0..5); all empty for no card or a card out of range.
const PanelHoverTexts& panelHoverTextsFor (int card) noexcept;
