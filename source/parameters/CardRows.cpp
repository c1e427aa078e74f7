/*
 * Builds the table of cards once, one row per DSP_SEL value, and hands out the columns that the
 * parameters copy: switch captions, control captions, and each control's labels, ranges and
 * normalised defaults. The table is made of function-local statics, so it is built on first use
 * and then only read. The switch-default and rate lookups check the card against numCardSelections
 * before indexing, so out-of-range cards read as off or false.
 */
#include "source/parameters/CardRows.h"

const std::array<CardRow, numCardSelections>& cardRows()
{
    // Built once with the table: the audio thread reads the rows every block.
    using Range = juce::NormalisableRange<float>;
    // Row 0's controls all use this plain 0..1 range, so their defaults are already normalised.
    static const Range noCard { 0.0f, 1.0f, 0.01f, 1.0f };
    // Shared by every percentage control, stepping by whole percent.
    static const Range percent { 0.0f, 100.0f, 1.0f, 1.0f };

    // Row 0's defaults are already normalised: no wheel, knobs at their middle.
    static const std::array<CardRow, numCardSelections> rows {{
        { "NONE", false,
          { "NONE", "", noCard, 0.0f },
          {{ { "NONE", "", noCard, 0.5f },
             { "NONE", "", noCard, 0.5f },
             { "NONE", "", noCard, 0.5f },
             { "NONE", "", noCard, 0.5f } }},
          false, "", { "", "", "", "" }, "",
          { "<-->", "<-->", "<-->", "<-->", "<-->" } },

        // NOTCHES
        { "SYNC", false,
          { "SPEED", "Hz", Range { 0.001f, 0.5f, 0.001f, 0.3f }, 0.03f },
          {{ { "FEEDBACK", "%", Range { -99.0f, 99.0f, 1.0f, 1.0f }, 17.0f },
             { "RESONANCE", "", Range { 0.5f, 2.0f, 0.01f, 1.0f }, 0.5f },
             { "GAIN", "dB", Range { -24.0f, 24.0f, 0.1f, 1.0f }, 0.0f },
             { "MIX", "%", percent, 50.0f } }},
          true, "Speed", { "Feedback", "Resonance", "Gain", "Mix" }, "Sync",
          { "SPEED", "FDBK", "Q", "GAIN", "MIX" } },

        // SINGULARITY
        { "WET ONLY", false,
          { "SPEED", "Hz", Range { 0.0f, 0.1f, 0.001f, 0.3f }, 0.004f },
          {{ { "DEPTH", "%", percent, 100.0f },
             { "SPAGHETTIFICATION", "%", percent, 100.0f },
             { "SHIFT", "", Range { 0.0f, 50.0f, 1.0f, 1.0f }, 0.0f },
             { "WET", "dB", Range { -24.0f, 6.0f, 0.1f, 1.0f }, 0.0f } }},
          false, "Speed", { "Depth", "Spaghettification", "Shift", "Wet" }, "Wet Only",
          { "SPEED", "DEPTH", "SPAGH.", "SHIFT", "WET" } },

        // DEATH_FLANGE: Vevar Ovezaz
        { "SYNC", false,
          { "SPEED", "Hz", Range { 0.01f, 10.0f, 0.01f, 0.3f }, 1.0f },
          {{ { "DEPTH", "%", percent, 20.0f },
             { "DECAY", "s", Range { 0.1f, 1.0f, 0.01f, 1.0f }, 0.5f },
             { "GAIN", "dB", Range { -70.0f, 12.0f, 0.1f, 1.0f }, -3.0f },
             { "MIX", "%", percent, 60.0f } }},
          true, "Speed", { "Depth", "Decay", "Gain", "Mix" }, "Sync",
          { "SPEED", "DEPTH", "DECAY", "GAIN", "MIX" } },

        // CANYON
        { "GORGE", true,
          { "SIZE", "%", percent, 100.0f },
          {{ { "PRE DLY", "ms", Range { 0.0f, 500.0f, 1.0f, 1.0f }, 30.0f },
             { "FLOW", "%", percent, 50.0f },
             { "GAIN", "dB", Range { -70.0f, 12.0f, 0.1f, 1.0f }, 0.0f },
             { "MIX", "%", percent, 40.0f } }},
          false, "Size", { "Pre Dly", "Flow", "Gain", "Mix" }, "Gorge",
          { "SIZE", "PRE DLY", "FLOW", "GAIN", "MIX" } },

        // MICRO_PITCH_SHIFT: Zozad Oziro Dorod
        { "XTALK", false,
          { "MIX", "%", percent, 100.0f },
          {{ { "SHIFT", "cts", Range { 0.0f, 50.0f, 1.0f, 1.0f }, 9.0f },
             { "HAAS", "%", percent, 100.0f },
             { "DELAY L", "ms", Range { 0.5f, 100.0f, 0.1f, 1.0f }, 10.8f },
             { "DELAY R", "ms", Range { 0.5f, 100.0f, 0.1f, 1.0f }, 9.0f } }},
          false, "Mix", { "Shift", "Haas", "Delay L", "Delay R" }, "XTalk",
          { "MIX", "SHIFT", "HAAS", "DLY L", "DLY R" } },
    }};

    // A reference to the static table, valid for the whole program.
    return rows;
}

// `control` must be wheelControl to knob4Control: 0 selects the wheel and 1 to 4 select knobs[0]
// to knobs[3], with no range check.
const CardControl& cardControl (const CardRow& row, int control)
{
    return control == wheelControl ? row.wheel : row.knobs[(size_t) (control - knob1Control)];
}

// One caption per row in DSP_SEL order, so a card number indexes its own caption.
juce::StringArray switchCaptions()
{
    juce::StringArray captions;

    for (const auto& row : cardRows())
        captions.add (row.switchName);

    return captions;
}

// The same row order as switchCaptions, taking the named control's caption on each card.
juce::StringArray controlCaptions (int control)
{
    juce::StringArray captions;

    for (const auto& row : cardRows())
        captions.add (cardControl (row, control).name);

    return captions;
}

CardParameterTable controlTable (int control)
{
    CardParameterTable table;

    for (const auto& row : cardRows())
    {
        const auto& entry = cardControl (row, control);
        table.labels.add (entry.label);
        table.ranges.add (entry.range);
        // Stored normalised because the parameters report their defaults on 0..1.
        table.defaults.add (entry.range.convertTo0to1 (entry.defaultValue));
    }

    return table;
}

// In these rows only Canyon's switch defaults to on.
float switchDefaultFor (int card)
{
    return juce::isPositiveAndBelow (card, numCardSelections) && cardRows()[(size_t) card].switchDefault ? 1.0f : 0.0f;
}

// True for Notches and Vevar Ovezaz in these rows.
bool wheelIsRateOn (int card)
{
    return juce::isPositiveAndBelow (card, numCardSelections) && cardRows()[(size_t) card].wheelIsRate;
}
