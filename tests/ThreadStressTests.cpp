#include <gtest/gtest.h>

#include "container/frame/QBAudioProcessorEditor.h"
#include "container/presets/QBPresetFiles.h"
#include "container/presets/QBPresetManager.h"
#include "source/PluginProcessor.h"
#include "source/parameters/CardRows.h"
#include "tests/support/EditorTesting.h"
#include "tests/support/TestProcessing.h"
#include "tests/support/UserFiles.h"

#include <atomic>
#include <thread>

// The processor as a busy host drives it, built to run under ThreadSanitizer (build-tsan, see
// scripts/run-sanitizers.sh): an audio thread processes blocks of changing sizes with automation
// and transport starts, a host thread saves and restores the state (which changes the card) and
// sets parameters, and the message thread runs the processor's timers and reads what an editor
// and a host read, or runs the real editor while it changes cards as the chooser does. Any data
// race between them is reported by the sanitizer and fails the run.

namespace
{
using testing_support::FakePlayHead;

constexpr int blockSize = 256;

struct StressRun
{
    PluginProcessor processor;
    FakePlayHead playHead;
    std::atomic<bool> audioDone { false }, hostDone { false };
    std::vector<juce::MemoryBlock> statesByCard;

    StressRun()
    {
        // One saved state per card, as a host's project holds it.
        for (int card = 0; card <= MICRO_PITCH_SHIFT; ++card)
        {
            processor.setDSPSelection (card);
            processor.resetToDefaults (card);
            processor.getParameters()[1]->setValueNotifyingHost (card % 2 == 0 ? 1.0f : 0.0f);
            processor.getStateInformation (statesByCard.emplace_back());
        }

        processor.setPlayHead (&playHead);
        processor.prepareToPlay (48000.0, blockSize);
    }

    void audioThread (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (11);
        auto& parameters = processor.getParameters();

        for (int block = 0; block < blocks; ++block)
        {
            const int n = block % 5 == 0 ? 0 : 1 + random.nextInt (blockSize);
            buffer.setSize (2, n, false, false, true);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, 0.5f * (random.nextFloat() - 0.5f));

            // Automation arrives on the audio thread, the switch among it.
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
            playHead.playing = (block / 40) % 2 == 1;

            if (block % 23 == 0)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
        }

        audioDone = true;
    }

    void hostThread (int rounds)
    {
        juce::Random random (12);
        auto& parameters = processor.getParameters();

        for (int round = 0; round < rounds; ++round)
        {
            const auto& state = statesByCard[(size_t) random.nextInt ((int) statesByCard.size())];
            processor.setStateInformation (state.getData(), (int) state.getSize());

            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());

            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            EXPECT_GT (saved.getSize(), 9u);

            // What a host shows: names and texts of the card that is in.
            for (auto* parameter : parameters)
                juce::ignoreUnused (parameter->getName (32), parameter->getCurrentValueAsText(), parameter->getLabel());
        }

        hostDone = true;
    }
};
} // namespace

TEST (ThreadStress, AudioHostAndMessageThreadsShareTheProcessorWithoutRaces)
{
    StressRun run;
    std::thread audio ([&] { run.audioThread (3000); });
    std::thread host ([&] { run.hostThread (300); });

    // The message thread: the timers run here, and an editor reads the card and the texts.
    const bool finished = testing_support::pumpMessagesUntil ([&]
    {
        juce::ignoreUnused (run.processor.getDSPSelection(), run.processor.getHostTempo());

        for (auto* parameter : run.processor.getParameters())
            juce::ignoreUnused (parameter->getCurrentValueAsText());

        return run.audioDone && run.hostDone;
    }, 120000);

    audio.join();
    host.join();
    EXPECT_TRUE (finished);

    // The last restored card and its names arrive at the host's display.
    testing_support::pumpMessagesUntil ([] { return false; }, 100);
    EXPECT_EQ (run.processor.getParameters()[3]->getName (32),
               controlCaptions (knob1Control)[run.processor.getDSPSelection()]);
}

TEST (ThreadStress, TheOpenEditorFollowsStatesThatHostThreadsRestoreWhileCardsChange)
{
    testing_support::FreshUserFiles freshUserFiles;
    StressRun run;

    // The saved states name presets, so that the preset strip compares the parameters with a
    // factory preset and with a user preset file while they are restored.
    const auto userPreset = testing_support::userPresetFolder().getChildFile ("Mine.preset");
    ASSERT_TRUE (QBPresetFiles::writeWholeFile (userPreset, QBPresetFiles::presetFileText (*run.processor.saveableState().createXml())));

    for (size_t i = 0; i < run.statesByCard.size(); ++i)
    {
        auto& state = run.statesByCard[i];
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);
        xml->setAttribute ("presetName", i % 2 == 0 ? "Kingpin" : "Mine");
        xml->setAttribute ("presetPath", i % 2 == 0 ? "$FACTORY/Kingpin.preset" : userPreset.getFullPathName());
        QBProcessor::writeStateBlob (juce::ValueTree::fromXml (*xml), state);
    }

    editor_testing::OpenedEditor editor (run.processor);
    editor->addToDesktop (0);
    editor->setVisible (true);

    // A host that saves its project in the background while another of its threads restores.
    std::atomic<bool> saverDone { false };
    std::thread audio ([&] { run.audioThread (3000); });
    std::thread host ([&] { run.hostThread (300); });
    std::thread saver ([&]
    {
        for (int round = 0; round < 300; ++round)
        {
            juce::MemoryBlock saved;
            run.processor.getStateInformation (saved);
            EXPECT_GT (saved.getSize(), 9u);
        }

        saverDone = true;
    });

    // The message thread: the chooser inserts cards with their defaults while the editor paints and
    // the strip follows the restored states.
    int card = 0;
    const bool finished = testing_support::pumpMessagesUntil ([&]
    {
        card = (card + 1) % (MICRO_PITCH_SHIFT + 1);
        run.processor.setDSPSelection (card);
        run.processor.resetToDefaults (card);
        return run.audioDone && run.hostDone && saverDone;
    }, 120000);

    audio.join();
    host.join();
    saver.join();
    EXPECT_TRUE (finished);

    // Once the threads are done, the strip shows the last restored preset's name.
    juce::MemoryBlock last;
    run.processor.getStateInformation (last);
    run.processor.setStateInformation (last.getData(), (int) last.getSize());
    const auto& label = editor.as<QBAudioProcessorEditor>().getFrame().getHeader().getPresetPanel().getPresetLabel();
    const auto name = run.processor.getPresetName().toString();
    EXPECT_TRUE (name == "Kingpin" || name == "Mine") << name;
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return label.getText().endsWith (name); }, 3000)) << label.getText();
}
