/*
 * Checks the seven host parameters as a host sees them: the name, unit label, value text, steps
 * and defaults each card gives them, and how the switch turns the wheel into tempo divisions. It
 * also checks what typed text, a reset and a card change do to the stored values. The tests drive
 * a PluginProcessor that is never prepared, select a card with setDSPSelection and read each
 * parameter back by its index.
 */
#include <gtest/gtest.h>

#include "source/parameters/KnobParameter.h"
#include "source/parameters/SwitchParameter.h"
#include "source/parameters/WheelParameter.h"
#include "source/PluginProcessor.h"

namespace
{
// Positions in getParameters(), the same order the mapping tests use.
enum Index { bypass, sw, wheel, knob1, knob2, knob3, knob4 };

juce::AudioProcessorParameter& parameter (PluginProcessor& p, int index)
{
    return *p.getParameters()[index];
}

// One expectation: on this card, the parameter at this index shows this text and label for this
// normalised value.
struct TextCase
{
    int card;
    int index;
    float value;
    const char* text;
    const char* label;
};
} // namespace

TEST (Parameters, ValueTextsAndLabelsFollowTheCard)
{
    // Each card gives the same normalised value its own range, precision and unit. Notches knob 1
    // spans -99 to 99 %, so value 0.5 reads 0 and value (x + 99) / 198 reads x. The two values
    // near 16.95, and the one just below zero, pin where the text turns over and that a small
    // negative reads as -0.
    const TextCase cases[] {
        // no card: two decimals, no unit
        { 0, wheel, 0.5f, "0.50", "" }, { 0, knob1, 0.0f, "0.00", "" }, { 0, knob4, 1.0f, "1.00", "" },
        // Notches
        { 1, wheel, 0.0f, "0.001", "Hz" }, { 1, wheel, 1.0f, "0.500", "Hz" },
        { 1, knob1, 0.0f, "-99", "%" }, { 1, knob1, 0.5f, "0", "%" }, { 1, knob1, 1.0f, "99", "%" },
        { 1, knob1, (16.94f + 99.0f) / 198.0f, "16", "%" }, { 1, knob1, (16.96f + 99.0f) / 198.0f, "17", "%" },
        { 1, knob1, (-0.02f + 99.0f) / 198.0f, "-0", "%" },
        { 1, knob2, 0.0f, "0.50", "" }, { 1, knob2, 1.0f, "2.00", "" },
        { 1, knob3, 0.5f, "0.0", "dB" }, { 1, knob3, 0.0f, "-24.0", "dB" }, { 1, knob4, 0.5f, "50", "%" },
        // Singularity
        { 2, wheel, 0.0f, "0.000", "Hz" }, { 2, wheel, 1.0f, "0.100", "Hz" }, { 2, knob1, 1.0f, "100", "%" },
        { 2, knob2, 0.25f, "25", "%" }, { 2, knob3, 0.5f, "25", "" }, { 2, knob4, 0.8f, "0.0", "dB" },
        { 2, knob4, 0.0f, "-24.0", "dB" },
        // Vevar Ovezaz
        { 3, wheel, 0.0f, "0.01", "Hz" }, { 3, wheel, 1.0f, "10.00", "Hz" }, { 3, knob1, 0.2f, "20", "%" },
        { 3, knob2, 0.5f, "0.55", "s" }, { 3, knob3, 0.0f, "-70.0", "dB" }, { 3, knob3, 1.0f, "12.0", "dB" },
        { 3, knob4, 0.6f, "60", "%" },
        // Canyon
        { 4, wheel, 0.555f, "55", "%" }, { 4, knob1, 0.06f, "30", "ms" }, { 4, knob2, 0.5f, "50", "%" },
        { 4, knob3, 0.853659f, "0.0", "dB" }, { 4, knob4, 0.4f, "40", "%" },
        // Zozad Oziro Dorod
        { 5, wheel, 1.0f, "100", "%" }, { 5, knob1, 0.18f, "9", "cts" }, { 5, knob2, 1.0f, "100", "%" },
        { 5, knob3, 0.103518f, "10.8", "ms" }, { 5, knob4, 0.085427f, "9.0", "ms" },
        // values outside 0..1 are clamped first
        { 1, knob1, 1.7f, "99", "%" }, { 1, knob1, -3.0f, "-99", "%" },
    };

    PluginProcessor processor;

    for (const auto& c : cases)
    {
        // Only the card changes between cases; the parameter objects stay the same.
        processor.setDSPSelection (c.card);
        auto& p = parameter (processor, c.index);
        EXPECT_EQ (p.getText (c.value, 32), c.text) << "card " << c.card << " index " << c.index << " value " << c.value;
        EXPECT_EQ (p.getLabel(), c.label) << "card " << c.card << " index " << c.index;
    }
}

TEST (Parameters, NamesFollowTheCardAndAreCutToTheLengthAsked)
{
    PluginProcessor processor;
    const juce::StringArray expected[] {
        { "Bypass", "NONE", "NONE", "NONE", "NONE", "NONE", "NONE" },
        { "Bypass", "SYNC", "SPEED", "FEEDBACK", "RESONANCE", "GAIN", "MIX" },
        { "Bypass", "WET ONLY", "SPEED", "DEPTH", "SPAGHETTIFICATION", "SHIFT", "WET" },
        { "Bypass", "SYNC", "SPEED", "DEPTH", "DECAY", "GAIN", "MIX" },
        { "Bypass", "GORGE", "SIZE", "PRE DLY", "FLOW", "GAIN", "MIX" },
        { "Bypass", "XTALK", "MIX", "SHIFT", "HAAS", "DELAY L", "DELAY R" },
    };

    for (int card = 0; card < 6; ++card)
    {
        processor.setDSPSelection (card);

        for (int i = 0; i < 7; ++i)
            EXPECT_EQ (parameter (processor, i).getName (64), expected[card][i]) << card << " " << i;
    }

    processor.setDSPSelection (SINGULARITY);
    // A short maximum length keeps only the first characters of the name, and zero gives an empty
    // name.
    EXPECT_EQ (parameter (processor, knob2).getName (3), "SPA");
    EXPECT_EQ (parameter (processor, knob2).getName (0), "");
}

TEST (Parameters, WheelBecomesTempoDivisionsWhenSyncedOnRateCards)
{
    PluginProcessor processor;
    auto& w = parameter (processor, wheel);
    // With sync on, the default card's wheel becomes 14 discrete tempo divisions with no unit
    // label, one per step of 1/13.
    parameter (processor, sw).setValueNotifyingHost (1.0f);

    EXPECT_EQ (w.getText (0.0f, 32), "Double");
    EXPECT_EQ (w.getText (0.5f, 32), "1/4 Trip.");
    EXPECT_EQ (w.getText (7.0f / 13.0f, 32), "1/4");
    EXPECT_EQ (w.getText (1.0f, 32), "1/16");
    EXPECT_EQ (w.getLabel(), "");
    EXPECT_EQ (w.getNumSteps(), 14);
    EXPECT_TRUE (w.isDiscrete());
    EXPECT_FLOAT_EQ (w.getDefaultValue(), 0.5f);
    EXPECT_EQ (w.getAllValueStrings().size(), 14);

    for (int k = 0; k < 14; ++k)
        EXPECT_EQ (w.getText ((float) k / 13.0f, 32), WheelParameter::divisionNames[k]) << k;

    // A step that a host or the stepped wheel stores comes back a rounding error off, and still
    // reads (and plays) its own division.
    for (int k = 0; k < 14; ++k)
    {
        w.setValueNotifyingHost ((float) k / 13.0f);
        EXPECT_EQ (w.getCurrentValueAsText(), WheelParameter::divisionNames[k]) << k;
    }

    // Synced but on a card whose wheel is not a rate: continuous.
    for (int card : { SINGULARITY, CANYON, MICRO_PITCH_SHIFT })
    {
        processor.setDSPSelection (card);
        EXPECT_FALSE (w.isDiscrete()) << card;
        EXPECT_EQ (w.getAllValueStrings().size(), 0) << card;
    }

    // A card change alone keeps the sync; inserting with defaults turns the switch off.
    processor.setDSPSelection (DEATH_FLANGE);
    EXPECT_EQ (w.getNumSteps(), 14);
    // resetToDefaults writes the card's table, which has the switch at 0 for Vevar Ovezaz. The
    // wheel then returns to JUCE's default step count and its Hz label.
    processor.resetToDefaults (DEATH_FLANGE);
    EXPECT_EQ (w.getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());
    EXPECT_EQ (w.getLabel(), "Hz");
}

TEST (Parameters, TypedTextRoundTripsInTheCardsUnits)
{
    PluginProcessor processor;
    auto& feedback = parameter (processor, knob1);
    // Typed text is read in the card's units and clamped: -99 is the bottom of the feedback range,
    // and 500, beyond its top, gives 1.
    EXPECT_EQ (feedback.getText (feedback.getValueForText ("17"), 32), "17");
    EXPECT_FLOAT_EQ (feedback.getValueForText ("-99"), 0.0f);
    EXPECT_FLOAT_EQ (feedback.getValueForText ("500"), 1.0f);

    auto& w = parameter (processor, wheel);
    parameter (processor, sw).setValueNotifyingHost (1.0f);
    // A division name typed in sync mode maps back to its own step.
    EXPECT_EQ (w.getText (w.getValueForText ("1/8 Dot."), 32), "1/8 Dot.");

    auto& s = parameter (processor, sw);
    // The switch reads its text regardless of letter case.
    EXPECT_FLOAT_EQ (s.getValueForText ("ON"), 1.0f);
    EXPECT_FLOAT_EQ (s.getValueForText ("off"), 0.0f);
}

TEST (Parameters, SwitchReadsOnOrOffAndDefaultsOffEverywhere)
{
    PluginProcessor processor;
    auto& s = parameter (processor, sw);

    // It steps at 0.5, as the parameter state saves it and the engines hear it.
    EXPECT_EQ (s.getText (0.0f, 8), "OFF");
    EXPECT_EQ (s.getText (0.3f, 8), "OFF");
    EXPECT_EQ (s.getText (0.49999f, 8), "OFF");
    EXPECT_EQ (s.getText (0.5f, 8), "ON");
    EXPECT_EQ (s.getText (1.0f, 8), "ON");
    // NaN reads as off.
    EXPECT_EQ (s.getText (std::numeric_limits<float>::quiet_NaN(), 8), "OFF");
    EXPECT_EQ (s.getAllValueStrings(), (juce::StringArray { "OFF", "ON" }));
    EXPECT_EQ (s.getNumSteps(), 2);

    for (int card = 0; card < 6; ++card)
    {
        processor.setDSPSelection (card);
        EXPECT_EQ (s.getDefaultValue(), 0.0f) << card;
    }
}

TEST (Parameters, ResetToDefaultsAppliesEachCardsTable)
{
    // Normalised values per card in index order. For example, Notches knob 1 at 0.585859 is (17 +
    // 99) / 198, a 17 % feedback.
    struct Defaults { int card; float values[7]; };
    const Defaults table[] {
        { 0, { 0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f } },
        { 1, { 0, 0, 0.425882f, 0.585859f, 0.0f, 0.5f, 0.5f } },
        { 2, { 0, 0, 0.380731f, 1.0f, 1.0f, 0.0f, 0.8f } },
        { 3, { 0, 0, 0.499828f, 0.2f, 0.444444f, 0.817073f, 0.6f } },
        { 4, { 0, 1, 1.0f, 0.06f, 0.5f, 0.853659f, 0.4f } },
        { 5, { 0, 0, 1.0f, 0.18f, 1.0f, 0.103518f, 0.085427f } },
    };

    PluginProcessor processor;

    for (const auto& row : table)
    {
        // Every parameter is first set to 0.77, so any value the reset leaves untouched would
        // show.
        for (int i = 0; i < 7; ++i)
            parameter (processor, i).setValueNotifyingHost (0.77f);

        processor.setDSPSelection (row.card);
        processor.resetToDefaults (row.card);

        for (int i = 0; i < 7; ++i)
            EXPECT_NEAR (parameter (processor, i).getValue(), row.values[i], 2.0e-6f) << "card " << row.card << " index " << i;

        // The reported defaults of the wheel and knobs must match the table; the check leaves out
        // the Canyon wheel.
        for (int i = wheel; i <= knob4; ++i)
            if (! (row.card == 4 && i == wheel))
                EXPECT_NEAR (parameter (processor, i).getDefaultValue(), row.values[i], 2.0e-6f) << row.card << " " << i;
    }
}

TEST (Parameters, OutsideTheTablesEverythingFallsBack)
{
    PluginProcessor processor;
    auto* knob = dynamic_cast<KnobParameter*> (&parameter (processor, knob1));
    ASSERT_NE (knob, nullptr);

    // A card outside the tables gives an empty name and label, a default of 0, and plain number
    // text without the fixed two decimals of card 0.
    knob->setCard (9);
    EXPECT_EQ (knob->getName (32), "");
    EXPECT_EQ (knob->getLabel(), "");
    EXPECT_EQ (knob->getDefaultValue(), 0.0f);
    EXPECT_EQ (knob->getText (0.5f, 32), "0.5");

    // Resetting to an unknown card writes 0 to all seven parameters.
    processor.resetToDefaults (9);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (parameter (processor, i).getValue(), 0.0f) << i;
}

TEST (Parameters, ACardChangeKeepsTheStoredValues)
{
    PluginProcessor processor;
    // Only knob 2 is written. Every card change must keep its stored normalised value, whatever
    // the card shows for it.
    parameter (processor, knob2).setValueNotifyingHost (0.42f);

    for (int card = 0; card < 6; ++card)
    {
        processor.setDSPSelection (card);
        EXPECT_NEAR (parameter (processor, knob2).getValue(), 0.42f, 1.0e-6f);
    }
}
