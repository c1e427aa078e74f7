/*
 * Runs each row of a table of transitions through a freshly prepared PluginProcessor. A row is an
 * event name, a card and an apply function that takes a stage and a position. Here position is
 * read as a fraction from 0 to 1: knob moves interpolate across it, and switches, host bypass and
 * card changes flip at 0.5. The helpers build these rows from card units, converted by the
 * processor's own CardParameter tables. rowName and PrintTo turn rows into test names and readable
 * failure output. measureTransitions turns each row into the two figures that the test compares.
 */
#include <gtest/gtest.h>

#include "source/PluginProcessor.h"
#include "source/parameters/CardParameter.h"
#include "tests/support/TransitionMeasure.h"

#include <cstdio>

// Every change that a host, a user or the automation makes while a sustained two-tone plays
// stays free of clicks and zippers: after each change the high-passed output steps no more than
// 6 dB beyond its own settled steps.

namespace
{
using namespace transitions;

// Decibels that a transition's largest step may exceed the step measured while nothing changes.
constexpr float allowedExcessDb = 6.0f;

// Indices into the processor's parameter list, in the order getParameters() returns them.
enum ParameterIndex { bypassIndex, switchIndex, wheelIndex, knob1Index, knob2Index, knob3Index, knob4Index };

// A knob's normalised value for a value in the card's own units (dB, ms), from the processor's
// own tables.
float knobValue (juce::AudioProcessor& plugin, int card, int knobIndex, float units)
{
    // A reference dynamic_cast throws std::bad_cast if the parameter at that index is not a
    // CardParameter.
    auto& knob = dynamic_cast<CardParameter&> (*plugin.getParameters()[knobIndex]);
    // The range depends on the card, so the same units give different normalised values on
    // different cards.
    return knob.getTable().rangeFor (card).convertTo0to1 (units);
}

void setParameter (Stage& stage, int index, float value)
{
    // Set as host automation would, with the host notified.
    stage.plugin.getParameters()[index]->setValueNotifyingHost (value);
}

Transition hostBypass (int card)
{
    // The host's bypass is off before the midpoint and on from it.
    return { "host bypass", card, [] (Stage& stage, float position) { stage.hostBypassed = position >= 0.5f; } };
}

Transition knobMove (const char* event, int card, int knobIndex, float from, float to, double rampSeconds = 0.0)
{
    return { event, card, [=] (Stage& stage, float position)
    {
        // Both ends are converted on each call. For example, at position 0.25 the knob sits a
        // quarter of the way from a to b in normalised terms.
        const float a = knobValue (stage.plugin, card, knobIndex, from), b = knobValue (stage.plugin, card, knobIndex, to);
        setParameter (stage, knobIndex, a + (b - a) * position);
    }, rampSeconds };
}

Transition switchFlip (const char* event, int card, int index)
{
    // The switch is 0 before the midpoint and 1 from it.
    return { event, card, [index] (Stage& stage, float position) { setParameter (stage, index, position >= 0.5f ? 1.0f : 0.0f); } };
}

// The card chooser's way: insert the card, then its defaults.
Transition cardChange (int from, int to)
{
    // The row is measured on the card it starts from; from position 0.5 on, the card is the new
    // one.
    return { "card change", from, [from, to] (Stage& stage, float position)
    {
        auto& processor = dynamic_cast<PluginProcessor&> (stage.plugin);
        const int card = position >= 0.5f ? to : from;

        // Inserting and resetting only when the card differs keeps later calls on the same side
        // from resetting the card's defaults again.
        if (processor.getDSPSelection() != card)
        {
            processor.setDSPSelection (card);
            processor.resetToDefaults (card);
        }
    } };
}

std::vector<Transition> processorTransitions()
{
    std::vector<Transition> rows;

    for (int card = NOTCHES; card <= MICRO_PITCH_SHIFT; ++card)
        rows.push_back (hostBypass (card));

    // Each gain move runs twice, as an instant step and as a 0.05-second ramp.
    for (double ramp : { 0.0, 0.05 })
    {
        const char* event = ramp == 0.0 ? "GAIN step" : "GAIN 50 ms ramp";
        rows.push_back (knobMove (event, NOTCHES, knob3Index, 0.0f, -18.0f, ramp));
        rows.push_back (knobMove (event, DEATH_FLANGE, knob3Index, -3.0f, -21.0f, ramp));
        rows.push_back (knobMove (event, CANYON, knob3Index, 0.0f, -18.0f, ramp));
    }

    for (int card = NOTCHES; card <= MICRO_PITCH_SHIFT; ++card)
        rows.push_back (switchFlip ("BYPASS", card, bypassIndex));

    // Each card moves to the next. MICRO_PITCH_SHIFT wraps to card 1, since card %
    // MICRO_PITCH_SHIFT is then 0.
    for (int card = NOTCHES; card <= MICRO_PITCH_SHIFT; ++card)
        rows.push_back (cardChange (card, card % MICRO_PITCH_SHIFT + 1));

    rows.push_back (switchFlip ("WET ONLY", SINGULARITY, switchIndex));
    rows.push_back (knobMove ("DELAY L step", MICRO_PITCH_SHIFT, knob3Index, 10.8f, 25.0f));

    // The right delay is heard through the cross-talk only, so XTALK is on.
    auto delayR = knobMove ("DELAY R step", MICRO_PITCH_SHIFT, knob4Index, 9.0f, 25.0f);
    // The init-capture copies the plain knob move before apply is replaced, so the wrapper calls
    // that copy rather than itself. The switch is set on every call before the knob moves.
    delayR.apply = [move = delayR.apply] (Stage& stage, float position)
    {
        setParameter (stage, switchIndex, 1.0f);
        move (stage, position);
    };
    rows.push_back (delayR);
    return rows;
}

std::string rowName (const ::testing::TestParamInfo<Transition>& info)
{
    // Indexed by card number; entry 0 is never a row's card here.
    static const char* cards[] { "NoCard", "Notches", "Singularity", "VevarOvezaz", "Canyon", "ZozadOziroDorod" };
    auto name = juce::String (info.param.event).replace ("50 ms", "FiftyMs").toUpperCase();
    // Test names may hold only letters, digits and underscores, and the index keeps them unique.
    // For example, row 3, "GAIN 50 ms ramp", becomes "GAIN FIFTYMS RAMP" and then
    // "3_GAINFIFTYMSRAMP_On" followed by the card's name.
    name = juce::String (info.index) + "_" + name.retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + "_On" + cards[info.param.card];
    return name.toStdString();
}

class TransitionsThroughTheProcessor : public ::testing::TestWithParam<Transition> {};
} // namespace

namespace transitions
{
// Argument-dependent lookup finds this in the transitions namespace, so gtest prints a row as its
// event and card rather than as raw bytes.
void PrintTo (const Transition& row, std::ostream* os) { *os << row.event << " on card " << row.card; }
} // namespace transitions

TEST_P (TransitionsThroughTheProcessor, StayWithinSixDecibelsOfTheSignalsOwnStep)
{
    const auto& row = GetParam();

    const auto figures = measureTransitions ([&row]
    {
        // Each measurement gets its own processor, with the row's card inserted and set to its
        // defaults before preparation.
        auto processor = std::make_unique<PluginProcessor>();
        processor->setDSPSelection (row.card);
        processor->resetToDefaults (row.card);
        processor->prepareToPlay (sampleRate, blockSize);
        return processor;
    }, row);
    // The figures are printed for every row, whether or not it passes.
    std::printf ("%s on card %d: largest step %.1f dBFS, held still %.1f dBFS\n", row.event, row.card,
                 figures.largestStepDb, figures.ownStepDb);

    EXPECT_LE (figures.largestStepDb, figures.ownStepDb + allowedExcessDb) << row.event << " on card " << row.card;
}

// The table is built once, when the suite is registered.
INSTANTIATE_TEST_SUITE_P (Table, TransitionsThroughTheProcessor, ::testing::ValuesIn (processorTransitions()), rowName);
