/*
 * Holds the chooser's fixed table of five cards (card value, display name, description, RGB
 * colour) and looks entries up by card value. Colours gain a fixed half alpha when painted, and
 * each card's picture is loaded from its compiled-in PNG through pictures::load.
 */
#include "source/editor/chooser/ChooserCards.h"

#include "BinaryData.h"
#include "source/editor/Pictures.h"

const std::array<ChooserCard, numChooserCards>& chooserCards() noexcept
{
    static const std::array<ChooserCard, numChooserCards> cards {{
        { NOTCHES, "Notches",
          "PHASER - Pleasant, sweeping notches will result\nwhen this effect is mixed with the dry audio",
          0xffbd59 },
        { SINGULARITY, "Singularity",
          "SPAGHETTIFICATION - Any object collapsing\nbeyond a certain point would form a black hole,\nencapsulating a singularity",
          0x20201e },
        { DEATH_FLANGE, "Vevar Ovezaz",
          "SWEPT REVERB - A deep, intense flange \ngreat for thickening up sounds.",
          0x6c7e54 },
        { CANYON, "Canyon",
          "REVERB - Like an echoing canyon, this big reverb is\na perfect companion for your sonic adventures.",
          0x89593f },
        { MICRO_PITCH_SHIFT, "Zozad Oziro Dorod",
          "MICRO PITCH - The perfect effect to widen and\nfatten any sound. Use XTalk and Haas for extra spatiousness.",
          0x293274 },
    }};

    return cards;
}

const ChooserCard* chooserCardFor (int card) noexcept
{
    // A linear search that matches on the stored card value, so the array's order does not matter;
    // any value not in the table yields nullptr.
    for (const auto& entry : chooserCards())
        if (entry.card == card)
            return &entry;

    return nullptr;
}

juce::Colour chooserCardColour (const ChooserCard& card) noexcept
{
    // Given as RGB: a colour without its alpha byte would be fully transparent.
    constexpr juce::uint32 halfOpaque = 0x80000000;
    // The top byte of rgb is masked off before 0x80 is put there, so the alpha is always half;
    // e.g. Notches' 0xffbd59 becomes 0x80ffbd59.
    return juce::Colour (halfOpaque | (card.rgb & 0x00ffffff));
}

juce::Image chooserPictureFor (int card)
{
    switch (card)
    {
        case NOTCHES:           return pictures::load (BinaryData::Notches_png, BinaryData::Notches_pngSize);
        case SINGULARITY:       return pictures::load (BinaryData::singularity_png, BinaryData::singularity_pngSize);
        case DEATH_FLANGE:      return pictures::load (BinaryData::Death_Flange_png, BinaryData::Death_Flange_pngSize);
        case CANYON:            return pictures::load (BinaryData::Canyon_png, BinaryData::Canyon_pngSize);
        case MICRO_PITCH_SHIFT: return pictures::load (BinaryData::Micro_pitch_shift_png, BinaryData::Micro_pitch_shift_pngSize);
        // Any value without a card of its own gives a null juce::Image, which callers can test
        // with isValid().
        default:                return {};
    }
}
