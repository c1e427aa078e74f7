#pragma once

#include "source/parameters/CardParameter.h"
#include "source/parameters/TempoDivisions.h"

// The wheel: a card parameter that, while the switch is on and Notches or Vevar Ovezaz is
// inserted, becomes fourteen tempo divisions.
class WheelParameter : public CardParameter
{
public:
    using CardParameter::CardParameter;

    float getDefaultValue() const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    juce::String getText (float value, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    juce::StringArray getAllValueStrings() const override;

    void setSynced (bool shouldSync) noexcept        { synced.store (shouldSync, std::memory_order_relaxed); }
    bool isSynced() const noexcept                   { return synced.load (std::memory_order_relaxed); }

    // Synced on a card whose wheel is a rate (Notches, Vevar Ovezaz).
    bool isInSyncMode() const noexcept;

    static const juce::StringArray divisionNames;

private:
    std::atomic<bool> synced { false };
    const juce::NormalisableRange<float> divisionRange { 0.0f, (float) (numTempoDivisions - 1), 0.0f, 1.0f };
};
