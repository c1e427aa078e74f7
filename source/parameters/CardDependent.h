#pragma once

#include "source/parameters/DSPSelection.h"

#include <juce_core/juce_core.h>

#include <atomic>

// What the card-dependent parameters (the switch, the wheel and the knobs) share: the inserted
// card and the caption per card. The processor sets the card when a card is inserted, through this
// base; hosts and the editor read it on any thread when they ask for a name or a text, so it is
// atomic.
class CardDependent
{
public:
    CardDependent (const juce::StringArray& namesByCard, DSP_SEL initialCard)
        : card ((int) initialCard), names (namesByCard)
    {
    }

    virtual ~CardDependent() = default;

    void setCard (int newCard) noexcept              { card.store (newCard, std::memory_order_relaxed); }
    int getCard() const noexcept                     { return card.load (std::memory_order_relaxed); }

    // The caption on the current card, cut to at most maximumLength characters (empty below 1,
    // and outside the table).
    juce::String nameOnCard (int maximumLength) const
    {
        return maximumLength < 1 ? juce::String() : names[getCard()].substring (0, maximumLength);
    }

private:
    std::atomic<int> card;
    const juce::StringArray names;

    JUCE_DECLARE_NON_COPYABLE (CardDependent)
};
