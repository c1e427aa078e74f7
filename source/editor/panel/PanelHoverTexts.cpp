/*
 * Builds once, from the card rows, the hover texts of the seven panel controls for every card, and
 * hands out one set by card number; applyTo writes that set onto seven components in a fixed
 * order.
 */
#include "source/editor/panel/PanelHoverTexts.h"

#include "source/parameters/CardRows.h"

void PanelHoverTexts::applyTo (const std::array<juce::Component*, 7>& controls) const
{
    // Index i of this list goes to controls[i], so both must keep the same order, and every
    // pointer must be non-null.
    const char* texts[] { wheel, knobs[0], knobs[1], knobs[2], knobs[3], bypass, modeSwitch };

    for (size_t i = 0; i < controls.size(); ++i)
        controls[i]->setHelpText (texts[i]);
}

const PanelHoverTexts& panelHoverTextsFor (int card) noexcept
{
    // The texts come from the card rows; the bypass reads the same on every card.
    static const auto texts = []
    {
        std::array<PanelHoverTexts, numCardSelections> byCard {};

        for (int index = 0; index < numCardSelections; ++index)
        {
            const auto& row = cardRows()[(size_t) index];
            // The NONE row gets an empty bypass text, so with no card the bypass shows none.
            byCard[(size_t) index] = { row.wheelHover,
                                      { row.knobHovers[0], row.knobHovers[1], row.knobHovers[2], row.knobHovers[3] },
                                      index == NONE ? "" : "Bypass",
                                      row.switchHover };
        }

        return byCard;
    }();

    // A negative card, or one at numCardSelections or beyond, gets the NONE row.
    return texts[juce::isPositiveAndBelow (card, numCardSelections) ? (size_t) card : (size_t) NONE];
}
