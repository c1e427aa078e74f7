/*
 * Presents one host parameter whose normalised value always spans 0..1, while its name, label,
 * default, step count and text follow the card and the sync switch, read afresh at each call.
 * Outside sync mode the text is the card's own value, converted through its range in the table. In
 * sync mode the same value reads as one of divisionNames and the parameter becomes discrete.
 * Changing the card changes how the stored value is named and shown, not the value itself.
 */
#include "WheelParameter.h"

#include <cmath>

namespace
{
// The card ranges in the table serve only the text conversions, never the host value.
const juce::NormalisableRange<float> hostRange { 0.0f, 1.0f, 1.0e-7f, 1.0f };
constexpr float syncedDefault = 0.5f;
}

const juce::StringArray WheelParameter::divisionNames { "Double", "Whole", "1/2 Dot.", "1/2 Trip.", "1/2",
                                                        "1/4 Dot.", "1/4 Trip.", "1/4", "1/8 Dot.", "1/8 Trip.",
                                                        "1/8", "1/16 Dot.", "1/16 Trip.", "1/16" };

// The base class is built before the table member, so its default comes from a temporary table
// made from the same arrays.
WheelParameter::WheelParameter (const juce::ParameterID& parameterID,
                                const juce::StringArray& names,
                                const juce::Array<juce::NormalisableRange<float>>& ranges,
                                const juce::Array<float>& defaults,
                                const juce::StringArray& labels,
                                DSP_SEL initialCard)
    : juce::AudioParameterFloat (parameterID, "Parameter", hostRange,
                                 CardParameterTable { names, labels, ranges, defaults }.defaultFor (initialCard)),
      card ((int) initialCard),
      table { names, labels, ranges, defaults }
{
}

bool WheelParameter::isInSyncMode() const noexcept
{
    const int current = getCard();
    return isSynced() && (current == NOTCHES || current == DEATH_FLANGE);
}

float WheelParameter::getDefaultValue() const
{
    return isInSyncMode() ? syncedDefault : table.defaultFor (getCard());
}

juce::String WheelParameter::getName (int maximumStringLength) const
{
    return cutName (table.nameFor (getCard()), maximumStringLength);
}

juce::String WheelParameter::getLabel() const
{
    return isInSyncMode() ? juce::String() : table.labelFor (getCard());
}

int WheelParameter::getNumSteps() const
{
    return isInSyncMode() ? numTempoDivisions : juce::AudioProcessor::getDefaultNumParameterSteps();
}

bool WheelParameter::isDiscrete() const
{
    return isInSyncMode();
}

juce::String WheelParameter::getText (float value, int) const
{
    if (isInSyncMode())
        return divisionNames[divisionIndexFor (value)];

    return cardValueText (table.rangeFor (getCard()), value);
}

float WheelParameter::getValueForText (const juce::String& text) const
{
    if (isInSyncMode())
    {
        const int index = divisionNames.indexOf (text.trim(), true);
        // Matching ignores case and surrounding spaces; text that names no division gives 0, the
        // first one.
        return index >= 0 ? divisionRange.convertTo0to1 ((float) index) : 0.0f;
    }

    return cardValueFromText (table.rangeFor (getCard()), text);
}

juce::StringArray WheelParameter::getAllValueStrings() const
{
    return isInSyncMode() ? divisionNames : juce::StringArray();
}
