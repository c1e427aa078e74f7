/*
 * Declares the card parameter as both a JUCE float parameter and a CardDependent, so it reads the
 * processor's shared card through the CardDependent base. Every override that depends on the card
 * is routed through the per-card table held here. The others return fixed answers: continuous, not
 * boolean, not inverted, automatable and a meta parameter. Its stored value is never rescaled when
 * the card changes; only the reported texts, label and default follow it.
 */
#pragma once

#include "source/parameters/CardDependent.h"
#include "source/parameters/CardParameterTable.h"

// A continuous parameter whose name, unit, default and value text follow the inserted card. Its
// stored value is always normalised 0..1; only what it reports changes with the card.
class CardParameter : public juce::AudioParameterFloat,
                      public CardDependent
{
public:
    // The arrays are indexed by card and copied into the table; `card` is held by reference, so it
    // must outlive the parameter.
    CardParameter (const juce::ParameterID& parameterID,
                   const juce::StringArray& names,
                   const juce::Array<juce::NormalisableRange<float>>& ranges,
                   const juce::Array<float>& defaults,
                   const juce::StringArray& labels,
                   std::atomic<int>& card);

    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override                 { return false; }
    bool isBoolean() const override                  { return false; }
    juce::String getText (float value, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isOrientationInverted() const override      { return false; }
    bool isAutomatable() const override              { return true; }
    bool isMetaParameter() const override            { return true; }
    // No fixed list of value texts, since the value is continuous on every card.
    juce::StringArray getAllValueStrings() const override { return {}; }

    // The reference lives as long as the parameter.
    const CardParameterTable& getTable() const noexcept { return table; }

private:
    // Fixed after construction; a card change only changes which entry is read.
    const CardParameterTable table;
};
