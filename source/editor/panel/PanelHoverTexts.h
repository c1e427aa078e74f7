#pragma once

// The hover texts of the panel controls for each card: the role each control plays on that card,
// as the footer shows it. Distinct from the parameters' own names.
struct PanelHoverTexts
{
    const char* wheel;
    const char* knobs[4];
    const char* bypass;
    const char* modeSwitch;
};

// The texts for card `card` (the inserted card, 0..5); all empty for no card or a card out of range.
const PanelHoverTexts& panelHoverTextsFor (int card) noexcept;
