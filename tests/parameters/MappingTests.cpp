/*
 * Checks how the processor turns its seven host parameters into the control values each effect
 * engine reads: first through the mapping functions on their own, then end to end. Each fixture
 * test selects a card, writes normalised values in index order, calls setParams and reads the
 * engine's controls back by name from its MapUI registry. A play head owned by the test supplies
 * the host tempo, so tempo sync can be steered step by step. The last tests cover the audio thread
 * publishing the tempo, the empty card, and how the two-state parameters read, sound and save.
 */
#include <gtest/gtest.h>

#include "source/PluginProcessor.h"
#include "source/dsp/modules/EffectModules.h"
#include "tests/support/TestProcessing.h"

#include <thread>

namespace
{
// Positions in getParameters(): bypass, switch, wheel, then the four knobs. insert writes in
// exactly this order.
enum Index { bypass, sw, wheel, knob1, knob2, knob3, knob4 };

// Writes a normalised value through the host path, as a host automation change would.
void set (PluginProcessor& p, int index, float value)
{
    p.getParameters()[index]->setValueNotifyingHost (value);
}

// Reads one control from an engine registry. An unknown name fails the test and yields NaN, which
// then fails any equality check that follows instead of dereferencing a null pointer.
float control (const MapUI& registry, const char* name)
{
    const auto* zone = registry.getZone (name);
    EXPECT_NE (zone, nullptr) << name;
    return zone != nullptr ? *zone : std::numeric_limits<float>::quiet_NaN();
}

struct MappingFixture : ::testing::Test
{
    PluginProcessor processor;
    // The play head's tempo and position can be changed between setParams calls to drive the sync
    // path.
    testing_support::FakePlayHead playHead;

    // Rate and block size are set before prepareToPlay, so the engines are prepared at 48 kHz with
    // 256-sample blocks before any control is read.
    void SetUp() override
    {
        processor.setPlayHead (&playHead);
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
    }

    // Selects the card first, then writes the values to parameters 0, 1, 2 and so on, and pushes
    // them all with setParams. Fewer than seven values leave the later parameters as they were;
    // the tempo tests rely on this to change only the first three.
    void insert (int card, std::initializer_list<float> values)
    {
        processor.setDSPSelection (card);
        int index = 0;
        for (auto v : values)
            set (processor, index++, v);
        processor.setParams();
    }
};
} // namespace

TEST (MappingConversions, FollowTheirFormulas)
{
    EXPECT_FLOAT_EQ (mapping::canyonDecayOn (0.0f), 0.5f);
    EXPECT_FLOAT_EQ (mapping::canyonDecayOff (0.0f), 0.55f);
    EXPECT_NEAR (mapping::canyonDecayOn (100.0f), 0.9f, 1.0e-6f);
    EXPECT_NEAR (mapping::canyonDecayOff (100.0f), 0.95f, 1.0e-6f);

    // At 50 the expected value is JUCE's skewed conversion of proportion 0.5: 0.1 + 33.9 ×
    // 0.5^(1/0.45) ≈ 0.1 + 33.9 × 0.214 ≈ 7.37. That is the Min Delay the Canyon test expects with
    // knob 2 at 0.5.
    const juce::NormalisableRange<float> minDelay { 0.1f, 34.0f, 0.1f, 0.45f };
    EXPECT_FLOAT_EQ (mapping::canyonMinDelay (minDelay, 0.0f), 0.1f);
    EXPECT_FLOAT_EQ (mapping::canyonMinDelay (minDelay, 100.0f), 34.0f);
    EXPECT_NEAR (mapping::canyonMinDelay (minDelay, 50.0f), 0.1 + 33.9 * std::pow (0.5, 1.0 / 0.45), 1.0e-4);

    // The expected values fit bpm / 60 divided by the division's length in beats. One beat at 120
    // bpm gives 2 Hz, a quarter beat gives 8 Hz, and 8 beats at 90 bpm gives 1.5 / 8. A zero
    // sample rate, like a zero or NaN tempo, gives 0.
    EXPECT_FLOAT_EQ (mapping::tempoSyncedRate (1.0f, 48000.0, 120.0), 2.0f);
    EXPECT_FLOAT_EQ (mapping::tempoSyncedRate (0.25f, 44100.0, 120.0), 8.0f);
    EXPECT_FLOAT_EQ (mapping::tempoSyncedRate (8.0f, 48000.0, 90.0), 90.0f / 480.0f);
    EXPECT_EQ (mapping::tempoSyncedRate (1.0f, 48000.0, 0.0), 0.0f);
    EXPECT_EQ (mapping::tempoSyncedRate (1.0f, 48000.0, std::numeric_limits<double>::quiet_NaN()), 0.0f);
    EXPECT_EQ (mapping::tempoSyncedRate (1.0f, 0.0, 120.0), 0.0f);

    // Cross-talk is a step at 0.5: just below gives 0, and 0.5 itself gives 100.
    EXPECT_EQ (mapping::crossTalkAmount (0.49999f), 0.0f);
    EXPECT_EQ (mapping::crossTalkAmount (0.5f), 100.0f);

    // Fourteen divisions sit at steps of 1/13 over 0..1, so 7/13 lands on index 7 and 1 on index
    // 13. NaN falls back to index 0.
    EXPECT_EQ (divisionIndexFor (0.0f), 0);
    EXPECT_EQ (divisionIndexFor (7.0f / 13.0f), 7);
    EXPECT_EQ (divisionIndexFor (1.0f), 13);
    EXPECT_EQ (divisionIndexFor (std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST_F (MappingFixture, NotchesControlsFollowTheParameters)
{
    // Bypass on and sync off. The wheel at 1 gives the top free rate of 0.5 Hz, knob 1 at 0 the
    // -99 feedback floor, knob 2 at 1 a Q of 2, knob 3 at its middle 0 dB, and knob 4 at 0.25 a 25
    // % mix.
    insert (NOTCHES, { 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 0.25f });
    const auto& r = processor.graph.notches.getRegistry();

    EXPECT_FLOAT_EQ (control (r, "/NimbraNotches/Controls/Speed"), 0.5f);
    EXPECT_FLOAT_EQ (control (r, "/NimbraNotches/Controls/Feedback"), -99.0f);
    EXPECT_FLOAT_EQ (control (r, "/NimbraNotches/Controls/Q"), 2.0f);
    EXPECT_FLOAT_EQ (control (r, "/NimbraNotches/Controls/LeftGain"), 0.0f);
    EXPECT_FLOAT_EQ (control (r, "/NimbraNotches/Controls/Mix"), 25.0f);
    EXPECT_FLOAT_EQ (control (r, "/NimbraNotches/BYPASS"), 1.0f);
}

TEST_F (MappingFixture, SingularityControlsFollowTheParameters)
{
    // The switch at 1 gives Wet 1. Knob 4 at 1 gives 6 dB: the parameter texts put 0 at -24 dB and
    // 0.8 at 0 dB, which fits a straight line over 30 dB.
    insert (SINGULARITY, { 0.0f, 1.0f, 1.0f, 0.5f, 0.25f, 0.2f, 1.0f });
    const auto& r = processor.graph.singularity.getRegistry();

    EXPECT_FLOAT_EQ (control (r, "PulseSpeed"), 0.1f);
    EXPECT_FLOAT_EQ (control (r, "Depth"), 50.0f);
    EXPECT_FLOAT_EQ (control (r, "Singularity"), 25.0f);
    EXPECT_FLOAT_EQ (control (r, "Detune"), 10.0f);
    EXPECT_FLOAT_EQ (control (r, "Mix"), 6.0f);   // beyond the engine's declared 0 dB
    EXPECT_FLOAT_EQ (control (r, "Wet"), 1.0f);
    EXPECT_FLOAT_EQ (control (r, "Bypass"), 0.0f);
    EXPECT_FLOAT_EQ (control (r, "MetaFlange"), 1.0f);
}

TEST_F (MappingFixture, VevarOvezazControlsFollowTheParameters)
{
    // With sync off the wheel at 1 gives the top free rate of 10 Hz. Knob 2 at 0.5 gives a decay
    // of 0.55, and knob 3 at 0 gives the -70 dB floor.
    insert (DEATH_FLANGE, { 0.0f, 0.0f, 1.0f, 0.2f, 0.5f, 0.0f, 0.6f });
    const auto& r = processor.graph.vevarOvezaz.getRegistry();

    EXPECT_FLOAT_EQ (control (r, "GangRate"), 10.0f);
    EXPECT_FLOAT_EQ (control (r, "GangDepth"), 20.0f);
    EXPECT_FLOAT_EQ (control (r, "Decay"), 0.55f);
    EXPECT_FLOAT_EQ (control (r, "OutputLevel"), -70.0f);
    EXPECT_FLOAT_EQ (control (r, "Mix"), 60.0f);
    EXPECT_FLOAT_EQ (control (r, "Min Delay"), 8.6f);
}

TEST_F (MappingFixture, CanyonControlsFollowTheParameters)
{
    // The wheel sets the decay percentage, so 0 gives canyonDecayOn (0) and canyonDecayOff (0).
    // Knob 1 at 0.06 is 30 ms of pre-delay, and knob 2 at 0.5 is the 7.37 worked out in the
    // conversion test.
    insert (CANYON, { 0.0f, 1.0f, 0.0f, 0.06f, 0.5f, 0.853659f, 0.4f });
    const auto& r = processor.graph.canyon.getRegistry();

    EXPECT_FLOAT_EQ (control (r, "DecayOn"), 0.5f);
    EXPECT_FLOAT_EQ (control (r, "DecayOff"), 0.55f);
    EXPECT_NEAR (control (r, "PreDelay"), 30.0f, 1.0e-4f);
    EXPECT_NEAR (control (r, "Min Delay"), 7.37f, 0.01f);
    EXPECT_NEAR (control (r, "OutputLevel"), 0.0f, 1.0e-4f);
    EXPECT_NEAR (control (r, "Mix"), 40.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (control (r, "Toggle"), 1.0f);

    // The wheel and knob 2 at their tops give the upper ends: decay 0.9 and 0.95, minimum delay
    // 34.
    insert (CANYON, { 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f });
    EXPECT_NEAR (control (r, "DecayOn"), 0.9f, 1.0e-6f);
    EXPECT_NEAR (control (r, "DecayOff"), 0.95f, 1.0e-6f);
    EXPECT_FLOAT_EQ (control (r, "Min Delay"), 34.0f);
}

TEST_F (MappingFixture, ShifterControlsFollowTheParameters)
{
    // The switch at 0.49 is still below the 0.5 step, so both cross-talk controls stay at 0 until
    // it is set to 1. Knob 1 at 0.18 is 9 cents, applied as +9 on the left and -9 on the right.
    insert (MICRO_PITCH_SHIFT, { 0.0f, 0.49f, 1.0f, 0.18f, 0.5f, 0.103518f, 0.085427f });
    const auto& r = processor.graph.shifter.getRegistry();

    EXPECT_FLOAT_EQ (control (r, "Mix"), 100.0f);
    EXPECT_NEAR (control (r, "LShift"), 9.0f, 1.0e-4f);
    EXPECT_NEAR (control (r, "RShift"), -9.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (control (r, "Haas"), 50.0f);
    EXPECT_NEAR (control (r, "LDelay"), 10.8f, 1.0e-3f);
    EXPECT_NEAR (control (r, "RDelay"), 9.0f, 1.0e-3f);
    EXPECT_EQ (control (r, "XTalkHaas"), 0.0f);
    EXPECT_EQ (control (r, "XTalkShift"), 0.0f);

    set (processor, sw, 1.0f);
    processor.setParams();
    EXPECT_EQ (control (r, "XTalkHaas"), 100.0f);
    EXPECT_EQ (control (r, "XTalkShift"), 100.0f);
}

TEST_F (MappingFixture, TempoSyncFollowsTheHostTempo)
{
    const auto& r = processor.graph.notches.getRegistry();
    const char* speed = "/NimbraNotches/Controls/Speed";

    // Only bypass, switch and wheel are written. With sync on, the wheel at 7/13 picks division 7,
    // and 2 Hz is what the same division gives at 120 bpm at the end of this test.
    insert (NOTCHES, { 0.0f, 1.0f, 7.0f / 13.0f });
    EXPECT_FLOAT_EQ (control (r, speed), 2.0f);

    // The wheel at 1 is division 13, a quarter beat: 8 Hz here. At 90 bpm the same division gives
    // 90 / 60 / 0.25 = 6 Hz.
    set (processor, wheel, 1.0f);
    processor.setParams();
    EXPECT_FLOAT_EQ (control (r, speed), 8.0f);

    playHead.bpm = 90.0;
    processor.setParams();
    EXPECT_FLOAT_EQ (control (r, speed), 6.0f);

    // Without a position the last reported tempo stays.
    playHead.providesPosition = false;
    processor.setParams();
    EXPECT_FLOAT_EQ (control (r, speed), 6.0f);

    playHead.providesPosition = true;
    // A zero tempo is passed on rather than skipped, and it gives a rate of exactly 0.
    playHead.bpm = 0.0;
    processor.setParams();
    EXPECT_EQ (control (r, speed), 0.0f);

    // Without a play head the wheel's own rate stands.
    processor.setPlayHead (nullptr);
    processor.setParams();
    // This is the free rate for the wheel at 1 on Notches, even though the switch is still on.
    EXPECT_FLOAT_EQ (control (r, speed), 0.5f);

    // Vevar Ovezaz syncs its GangRate by the same division rule: 7/13 at 120 bpm is 2 Hz, as on
    // Notches.
    insert (DEATH_FLANGE, { 0.0f, 1.0f, 7.0f / 13.0f });
    processor.setPlayHead (&playHead);
    playHead.bpm = 120.0;
    processor.setParams();
    EXPECT_FLOAT_EQ (control (processor.graph.vevarOvezaz.getRegistry(), "GangRate"), 2.0f);
}

TEST_F (MappingFixture, TheAudioThreadPublishesTheHostTempoItReadsWhileSynced)
{
    EXPECT_EQ (processor.getHostTempo(), mapping::defaultTempo);

    playHead.bpm = 93.0;
    // With sync off, setParams does not read the play head, so 93 bpm is not picked up.
    insert (NOTCHES, { 0.0f, 0.0f });
    EXPECT_EQ (processor.getHostTempo(), mapping::defaultTempo) << "not synced: the tempo is not read";

    // The switch is set without calling setParams, so the render on another thread must see sync
    // and read the tempo itself. Joining before the check orders this read after the audio
    // thread's writes.
    set (processor, sw, 1.0f);
    std::thread audio ([this] { testing_support::render (processor, [] (int, int) { return 0.0f; }, 512, 256); });
    audio.join();
    EXPECT_EQ (processor.getHostTempo(), 93.0);
}

TEST_F (MappingFixture, WithoutACardNoControlChanges)
{
    // Canyon gets known values first so that PreDelay has something to compare against.
    insert (CANYON, { 0.0f, 0.0f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f });
    const auto& r = processor.graph.canyon.getRegistry();
    const float before = control (r, "PreDelay");

    // Selecting no card while every value changes, bypass included, must leave the Canyon engine's
    // controls untouched.
    insert (NONE, { 1.0f, 1.0f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f });
    EXPECT_EQ (control (r, "PreDelay"), before);
    EXPECT_EQ (control (r, "Bypass"), 0.0f);
}

// BYPASS and SWITCH hold any value a host sets, but what the host shows for it, what the engines
// hear and what a saved project brings back are the same state.
TEST_F (MappingFixture, TwoStateValuesReadSoundAndSaveAlike)
{
    // Values on both sides of the 0.5 step, including the edges 0.49999 and 0.5, each with the
    // state it should read as.
    const std::pair<float, bool> cases[] { { 0.0f, false }, { 0.3f, false }, { 0.49999f, false },
                                           { 0.5f, true }, { 0.7f, true }, { 1.0f, true } };

    for (auto [value, on] : cases)
    {
        SCOPED_TRACE (value);
        // Bypass and switch get the raw value, but the engines must hear exactly 0 or 1, never 0.3
        // or 0.7.
        insert (SINGULARITY, { value, value });
        const auto& r = processor.graph.singularity.getRegistry();
        const float heard = on ? 1.0f : 0.0f;

        EXPECT_EQ (control (r, "Bypass"), heard);
        EXPECT_EQ (control (r, "Wet"), heard);
        EXPECT_EQ (processor.getParameters()[bypass]->getCurrentValueAsText(), on ? "On" : "Off");
        EXPECT_EQ (processor.getParameters()[sw]->getCurrentValueAsText(), on ? "ON" : "OFF");

        // The block is loaded into a fresh processor whose card the test never selects, so what
        // its engines hear after setParams comes from the block alone.
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        PluginProcessor reloaded;
        reloaded.prepareToPlay (48000.0, 256);
        reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
        reloaded.setParams();
        EXPECT_EQ (control (reloaded.graph.singularity.getRegistry(), "Bypass"), heard);
        EXPECT_EQ (control (reloaded.graph.singularity.getRegistry(), "Wet"), heard);

        // On Notches the switch is tempo sync: the wheel is in sync mode exactly when it reads on.
        insert (NOTCHES, { 0.0f, value });
        EXPECT_EQ (processor.getParameters()[wheel]->getNumSteps() == numTempoDivisions, on);

        // On the shifter the same switch is cross-talk, at 100 when on.
        insert (MICRO_PITCH_SHIFT, { 0.0f, value });
        EXPECT_EQ (control (processor.graph.shifter.getRegistry(), "XTalkHaas"), on ? 100.0f : 0.0f);
    }
}
