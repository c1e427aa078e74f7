#pragma once

#include "source/parameters/DSPSelection.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// The five cards as the chooser lists them: item index = card - 1, item id = card + 1.
struct ChooserCard
{
    DSP_SEL card;
    const char* name;
    const char* description; // line breaks included
    juce::uint32 rgb;        // the card colour, without alpha
};

constexpr int numChooserCards = 5;

// In list order, Notches first. Each entry names its card; nothing relies on the position alone.
const std::array<ChooserCard, numChooserCards>& chooserCards() noexcept;

// The list entry of `card` (1..5); nullptr for no card or a card out of range.
const ChooserCard* chooserCardFor (int card) noexcept;

constexpr int chooserItemIdFor (int card) noexcept     { return card + 1; }
constexpr int chooserItemIndexFor (int card) noexcept  { return card - 1; }

// The card colour as the chooser paints it: half transparent.
juce::Colour chooserCardColour (const ChooserCard& card) noexcept;

// The chooser's picture of `card` (1..5), decoded from the catalogue; invalid for any other card.
juce::Image chooserPictureFor (int card);
