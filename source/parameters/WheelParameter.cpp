/*
 * Adds a sync mode to the card parameter: when isSynced() holds and the current card's wheel is a
 * rate, the wheel reports as a discrete parameter over the fourteen note lengths. Every override
 * checks that mode on each call and otherwise defers to CardParameter. In sync mode the stored
 * value selects a division through divisionIndexFor.
 */
#include "source/parameters/WheelParameter.h"

#include "source/parameters/CardRows.h"

namespace
{
// Through divisionIndexFor, 0.5 gives trunc(6.5 + tolerance) = 6, "1/4 Trip.".
constexpr float syncedDefault = 0.5f;
}

// In the same order as tempoDivisionBeats, so an index names its own length: "Double" is 8 beats
// and "1/16" is 0.25.
const juce::StringArray WheelParameter::divisionNames { "Double", "Whole", "1/2 Dot.", "1/2 Trip.", "1/2",
                                                        "1/4 Dot.", "1/4 Trip.", "1/4", "1/8 Dot.", "1/8 Trip.",
                                                        "1/8", "1/16 Dot.", "1/16 Trip.", "1/16" };

bool WheelParameter::isInSyncMode() const noexcept
{
    return isSynced() && wheelIsRateOn (getCard());
}

float WheelParameter::getDefaultValue() const
{
    return isInSyncMode() ? syncedDefault : CardParameter::getDefaultValue();
}

juce::String WheelParameter::getLabel() const
{
    return isInSyncMode() ? juce::String() : CardParameter::getLabel();
}

int WheelParameter::getNumSteps() const
{
    // One step per division, 14 in all.
    return isInSyncMode() ? numTempoDivisions : CardParameter::getNumSteps();
}

bool WheelParameter::isDiscrete() const
{
    return isInSyncMode();
}

juce::String WheelParameter::getText (float normalisedValue, int maximumStringLength) const
{
    // A value of 7/13 selects index 7, "1/4", even when stored slightly below 7/13.
    return isInSyncMode() ? divisionNames[divisionIndexFor (normalisedValue)]
                          : CardParameter::getText (normalisedValue, maximumStringLength);
}

float WheelParameter::getValueForText (const juce::String& text) const
{
    if (! isInSyncMode())
        return CardParameter::getValueForText (text);

    // Matched without regard to case after trimming; text naming no division gives 0.
    const int index = divisionNames.indexOf (text.trim(), true);
    return index >= 0 ? divisionRange.convertTo0to1 ((float) index) : 0.0f;
}

juce::StringArray WheelParameter::getAllValueStrings() const
{
    return isInSyncMode() ? divisionNames : juce::StringArray();
}
