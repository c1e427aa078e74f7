/*
 * Extends a JUCE float parameter with two flags set from outside: the current card and the sync
 * switch. Both are held in relaxed atomics, so they can change while the host queries, and each
 * override reads them anew. The card table is fixed at construction. divisionRange maps a division
 * index linearly onto 0..1, so index i stands at i / (numTempoDivisions - 1).
 */
#pragma once

#include "CardParameterTable.h"
#include "DSPSelection.h"
#include "TempoDivisions.h"

#include <atomic>

// The wheel: a card knob that, while the switch is on and Notches or Vevar Ovezaz is inserted,
// becomes fourteen tempo divisions.
class WheelParameter : public juce::AudioParameterFloat
{
public:
    WheelParameter (const juce::ParameterID& parameterID,
                    const juce::StringArray& names,
                    const juce::Array<juce::NormalisableRange<float>>& ranges,
                    const juce::Array<float>& defaults,
                    const juce::StringArray& labels,
                    DSP_SEL card);

    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override                  { return false; }
    juce::String getText (float value, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isOrientationInverted() const override      { return false; }
    bool isAutomatable() const override              { return true; }
    bool isMetaParameter() const override            { return true; }
    juce::StringArray getAllValueStrings() const override;

    // Each flag is a separate relaxed atomic, so for a moment a reader may see a new card with the
    // old sync setting, or the reverse.
    void setCard (int newCard) noexcept              { card.store (newCard, std::memory_order_relaxed); }
    int getCard() const noexcept                     { return card.load (std::memory_order_relaxed); }
    void setSynced (bool shouldSync) noexcept        { synced.store (shouldSync, std::memory_order_relaxed); }
    bool isSynced() const noexcept                   { return synced.load (std::memory_order_relaxed); }

    // Synced on a card whose wheel is a rate (Notches, Vevar Ovezaz).
    bool isInSyncMode() const noexcept;

    // The order of these names is the index order that getText and getValueForText use.
    static const juce::StringArray divisionNames;

    const CardParameterTable& getTable() const noexcept { return table; }

private:
    std::atomic<int> card;
    std::atomic<bool> synced { false };
    const CardParameterTable table;
    const juce::NormalisableRange<float> divisionRange { 0.0f, (float) (numTempoDivisions - 1), 0.0f, 1.0f };
};
