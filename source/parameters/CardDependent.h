#pragma once

#include "source/parameters/DSPSelection.h"

#include <juce_core/juce_core.h>

#include <atomic>

// What the card-dependent parameters (the switch, the wheel and the knobs) share: the inserted
// card and the caption per card. The card is not a copy: it is the processor's own atomic, which
// inserting a card writes once for every parameter; hosts and the editor read it on any thread
// when they ask for a name or a text.
class CardDependent
{
public:
    CardDependent (const juce::StringArray& namesByCard, std::atomic<int>& insertedCard)
        : card (insertedCard), names (namesByCard)
    {
    }

    virtual ~CardDependent() = default;

    // Writes the shared card without clamping or announcing it; the processor's setDSPSelection
    // does both and is how the product inserts a card.
    void setCard (int newCard) noexcept              { card.store (newCard, std::memory_order_relaxed); }
    int getCard() const noexcept                     { return card.load (std::memory_order_relaxed); }

    // The caption on the current card, cut to at most maximumLength characters (empty below 1,
    // and outside the table).
    juce::String nameOnCard (int maximumLength) const
    {
        return maximumLength < 1 ? juce::String() : names[getCard()].substring (0, maximumLength);
    }

private:
    std::atomic<int>& card;
    const juce::StringArray names;

    JUCE_DECLARE_NON_COPYABLE (CardDependent)
};
