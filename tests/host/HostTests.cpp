#include <gtest/gtest.h>

#include "tests/support/EditorTesting.h"
#include "tests/support/HostedPlugins.h"
#include "tests/support/HostileInputs.h"
#include "tests/support/RecordedEdits.h"
#include "tests/support/TestProcessing.h"
#include "tests/support/TransitionMeasure.h"
#include "tests/support/UserFiles.h"
#include "tests/support/VST3Component.h"
#include "tests/support/Watchdog.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

// The built VST3 and LV2 plug-ins, loaded through JUCE's own hosting and driven as a host does.

namespace
{
using testing_support::changePluginState;
using testing_support::findParameter;
using testing_support::loadLV2;
using testing_support::loadVST3;
using testing_support::pumpMessagesUntil;
using testing_support::renderOnAudioThread;

const juce::StringArray cardOneNames { "Bypass", "SYNC", "SPEED", "FEEDBACK", "RESONANCE", "GAIN", "MIX" };
const juce::StringArray canyonNames { "Bypass", "GORGE", "SIZE", "PRE DLY", "FLOW", "GAIN", "MIX" };
const juce::StringArray vevarOvezazNames { "Bypass", "SYNC", "SPEED", "DEPTH", "DECAY", "GAIN", "MIX" };
const juce::StringArray singularityNames { "Bypass", "WET ONLY", "SPEED", "DEPTH", "SPAGHETTIFICATION", "SHIFT", "WET" };

juce::StringArray firstNames (juce::AudioPluginInstance& instance, int count)
{
    juce::StringArray names;

    for (int i = 0; i < count && i < instance.getParameters().size(); ++i)
        names.add (instance.getParameters()[i]->getName (64));

    return names;
}

// Inserts a card the way a host restoring a project does: through the plug-in's own state,
// carried inside the VST3 host's state.
void insertCardThroughHostState (juce::AudioPluginInstance& instance, int card, const juce::StringArray& expectedNames)
{
    const auto hostState = testing_support::hostStateWithCard (instance, true, card);
    ASSERT_FALSE (hostState.isEmpty());
    instance.setStateInformation (hostState.getData(), (int) hostState.getSize());

    // The names reach the host at once on the thread that restored the state, unless that thread
    // has run the plug-in's blocks too (as this program's main thread does for some tests); then
    // they come from the plug-in's message thread.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return firstNames (instance, 7) == expectedNames; }));
}

class HostedPlugin : public ::testing::TestWithParam<const char*>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 512)
    {
        return juce::String (GetParam()) == "VST3" ? loadVST3 (rate, block) : loadLV2 (rate, block);
    }
};
} // namespace

TEST_P (HostedPlugin, LoadsWithItsNameAndSevenParameters)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getName(), "QB Nimbra");
    EXPECT_GE (plugin->getParameters().size(), 7);
    // LV2 hosts order ports by symbol and add their own enable switch; every name must be there.
    for (const auto& name : cardOneNames)
        EXPECT_NE (findParameter (*plugin, name), nullptr) << name;
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (plugin->acceptsMidi());
}

TEST_P (HostedPlugin, ReportsLatencyAtCommonRates)
{
    for (auto [rate, latency] : { std::pair { 44100.0, 88 }, std::pair { 48000.0, 96 }, std::pair { 96000.0, 192 } })
    {
        auto plugin = load (rate, 256);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (rate, 256);
        renderOnAudioThread (*plugin, [] (int, int) { return 0.0f; }, 512, 256);
        pumpMessagesUntil ([&] { return plugin->getLatencySamples() == latency; });
        EXPECT_EQ (plugin->getLatencySamples(), latency) << rate;
        plugin->releaseResources();
    }
}

TEST_P (HostedPlugin, SilenceInGivesSilenceOut)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    const auto out = renderOnAudioThread (*plugin, [] (int, int) { return 0.0f; }, 48000, 512);
    EXPECT_EQ (testing_support::peak (out[0]), 0.0f);
    EXPECT_EQ (testing_support::peak (out[1]), 0.0f);
}

TEST_P (HostedPlugin, StateTravelsBetweenTwoInstances)
{
    auto source = load();
    ASSERT_NE (source, nullptr);
    source->prepareToPlay (48000.0, 512);

    const std::pair<const char*, float> settings[] { { "FEEDBACK", 0.8f }, { "RESONANCE", 0.25f }, { "MIX", 0.9f }, { "SYNC", 1.0f } };

    for (auto [name, value] : settings)
        if (auto* parameter = findParameter (*source, name))
            parameter->setValueNotifyingHost (value);

    renderOnAudioThread (*source, [] (int, int) { return 0.0f; }, 1024, 512);

    juce::MemoryBlock state;
    source->getStateInformation (state);

    auto target = load();
    ASSERT_NE (target, nullptr);
    target->setStateInformation (state.getData(), (int) state.getSize());
    target->prepareToPlay (48000.0, 512);
    renderOnAudioThread (*target, [] (int, int) { return 0.0f; }, 1024, 512);

    for (auto [name, value] : settings)
    {
        auto* parameter = findParameter (*target, name);
        ASSERT_NE (parameter, nullptr) << name;
        EXPECT_NEAR (parameter->getValue(), value, 1.0e-4f) << name;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::Values ("VST3", "LV2"));

namespace
{
// How often the loaded plug-in's own message thread (the one its JUCE runs while no host drives
// its messages) has gone to sleep and been woken: -1 when there is none.
long pluginMessageThreadWakeUps()
{
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        if (task.getChildFile ("comm").loadFileAsString().trim() != "JUCE Plugin Msg")
            continue;

        juce::StringArray lines;
        lines.addLines (task.getChildFile ("status").loadFileAsString());

        for (const auto& line : lines)
            if (line.startsWith ("voluntary_ctxt_switches:"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    }

    return -1;
}
} // namespace

// A plug-in in a project with its window closed costs next to nothing: its message thread sleeps
// until there is a message, before the editor was ever opened and after it was closed again.
TEST_P (HostedPlugin, WithItsEditorClosedThePluginsMessageThreadSleeps)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    for (const bool editorWasOpen : { false, true })
    {
        SCOPED_TRACE (editorWasOpen ? "after the editor was closed" : "before the editor opened");

        if (editorWasOpen)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor->addToDesktop (0);
            editor->setVisible (true);
            pumpMessagesUntil ([] { return false; }, 500);
            testing_support::closeHostedEditor (*plugin, editor);
        }

        // Once the editor's preparation is done (longer on a busy machine), a second passes with
        // few wake-ups; polling every millisecond, it woke about 1,000 times in every second.
        long fewest = std::numeric_limits<long>::max();

        for (int second = 0; second < 10 && fewest >= 100; ++second)
        {
            const auto before = pluginMessageThreadWakeUps();
            ASSERT_GE (before, 0) << "no message thread of the plug-in's";
            std::this_thread::sleep_for (std::chrono::seconds (1));
            fewest = std::min (fewest, pluginMessageThreadWakeUps() - before);
        }

        EXPECT_LT (fewest, 100) << "wake-ups in the quietest second";
    }

    plugin->releaseResources();
}

//==============================================================================
TEST (HostedEditor, Vst3WindowOpensAtTheDefaultScaleAndResizesWithinItsLimits)
{
    testing_support::resetUserFiles();

    auto plugin = loadVST3();
    ASSERT_NE (plugin, nullptr);

    // The host's window for the plug-in's view, on the (virtual) desktop as a host shows it.
    std::unique_ptr<juce::AudioProcessorEditor> window (plugin->createEditorIfNeeded());
    ASSERT_NE (window, nullptr);
    window->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window->setVisible (true);

    EXPECT_TRUE (pumpMessagesUntil ([&] { return window->getWidth() == 720 && window->getHeight() == 796; }, 5000))
        << window->getWidth() << " x " << window->getHeight();

    // The host asks for sizes beyond the limits; the plug-in answers with the nearest it allows,
    // keeping its proportions.
    const std::pair<juce::Point<int>, bool> requests[] { { { 3000, 3000 }, true }, { { 100, 100 }, false }, { { 900, 995 }, false } };

    for (auto [size, large] : requests)
    {
        window->setSize (size.x, size.y);
        pumpMessagesUntil ([] { return false; }, 200);

        const auto width = window->getWidth();
        const auto height = window->getHeight();
        EXPECT_TRUE (width >= 360 && width <= 1200 && height >= 497 && height <= 1326) << width << " x " << height;
        EXPECT_NEAR ((double) width / height, 1800.0 / 1990.0, 0.01) << width << " x " << height;

        if (large)
            EXPECT_GE (width, 1190);
    }

    EXPECT_EQ (window->getWidth(), 900);
    EXPECT_EQ (testing_support::storedSetting ("sizeRatio"), "0.5");

    testing_support::closeHostedEditor (*plugin, window);
    testing_support::resetUserFiles();
}

// A project saved with the wheel synced between two divisions' steps (as the factory "Synth groove"
// has it) stays as it was when its plug-in window is opened: the host records no edit.
TEST (HostedEditor, Vst3WindowOnASyncedWheelRecordsNoEdit)
{
    testing_support::resetUserFiles();
    auto plugin = loadVST3();
    ASSERT_NE (plugin, nullptr);

    insertCardThroughHostState (*plugin, 1, cardOneNames);
    auto* modeSwitch = plugin->getParameters()[1];
    auto* wheel = plugin->getParameters()[2];
    modeSwitch->setValueNotifyingHost (1.0f);
    wheel->setValueNotifyingHost (0.5769230723381042f);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return wheel->getCurrentValueAsText() == "1/4"; }));
    const auto wheelValue = wheel->getValue();

    testing_support::RecordedEdits edits;
    plugin->addListener (&edits);

    std::unique_ptr<juce::AudioProcessorEditor> window (plugin->createEditorIfNeeded());
    ASSERT_NE (window, nullptr);
    window->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window->setVisible (true);
    pumpMessagesUntil ([] { return false; }, 500);
    testing_support::closeHostedEditor (*plugin, window);
    pumpMessagesUntil ([] { return false; }, 100);

    plugin->removeListener (&edits);
    EXPECT_TRUE (edits.changes.empty()) << edits.changes.size() << " edits, the first of parameter " << edits.changes[0];
    EXPECT_TRUE (edits.gestures.empty());
    EXPECT_EQ (wheel->getValue(), wheelValue);
    EXPECT_EQ (wheel->getCurrentValueAsText(), "1/4");
    testing_support::resetUserFiles();
}

TEST (HostedVST3, AcceptsMonoInAndReportsItsTail)
{
    auto plugin = loadVST3();
    ASSERT_NE (plugin, nullptr);

    juce::AudioProcessor::BusesLayout monoIn;
    monoIn.inputBuses.add (juce::AudioChannelSet::mono());
    monoIn.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (monoIn));

    juce::AudioProcessor::BusesLayout monoOut;
    monoOut.inputBuses.add (juce::AudioChannelSet::stereo());
    monoOut.outputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (monoOut));

    plugin->prepareToPlay (48000.0, 512);
    EXPECT_NEAR (plugin->getTailLengthSeconds(), 20.0, 0.01);
}

TEST (HostedVST3, NamesUnitsAndTextsFollowTheCard)
{
    auto plugin = loadVST3();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    insertCardThroughHostState (*plugin, 4, canyonNames);
    EXPECT_EQ (firstNames (*plugin, 7), canyonNames);

    auto* preDelay = findParameter (*plugin, "PRE DLY");
    ASSERT_NE (preDelay, nullptr);
    EXPECT_EQ (preDelay->getLabel(), "ms");
    EXPECT_EQ (preDelay->getText (0.06f, 32), "30");

    insertCardThroughHostState (*plugin, 1, cardOneNames);
    EXPECT_EQ (firstNames (*plugin, 7), cardOneNames);
    auto* feedback = findParameter (*plugin, "FEEDBACK");
    ASSERT_NE (feedback, nullptr);
    EXPECT_EQ (feedback->getText (0.0f, 32), "-99");
    EXPECT_EQ (feedback->getLabel(), "%");
}

TEST (HostedVST3, HostBypassDelaysTheSignalByTheLatency)
{
    auto plugin = loadVST3();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);
    pumpMessagesUntil ([&] { return plugin->getLatencySamples() == 96; });
    const int latency = plugin->getLatencySamples();
    ASSERT_EQ (latency, 96);

    auto impulse = [] (int, int i) { return i == 300 ? 0.5f : 0.0f; };
    const auto out = renderOnAudioThread (*plugin, impulse, 2048, 256, true);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 2048; ++i)
            ASSERT_EQ (out[(size_t) c][(size_t) i], i == 300 + latency ? 0.5f : 0.0f) << c << " " << i;
}

// The output limiter's ceiling (0.99) holds in the built plug-in at the ends of the rates a host
// may run, with Singularity inserted and a square of +-1000 coming in.
TEST (HostedVST3, TheOutputStaysUnderTheLimitersCeilingAtTheEndsOfTheRates)
{
    constexpr float ceiling = 0.99f;

    for (double rate : { 22050.0, 384000.0 })
    {
        SCOPED_TRACE (rate);
        auto plugin = loadVST3 (rate, 512);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (rate, 512);
        insertCardThroughHostState (*plugin, 2, singularityNames);

        auto square = [rate] (int, int i) { return std::fmod ((double) i * 441.0 / rate, 1.0) < 0.5 ? 1000.0f : -1000.0f; };
        const auto out = renderOnAudioThread (*plugin, square, (int) (0.5 * rate), 512);

        for (size_t c = 0; c < 2; ++c)
            EXPECT_LE (testing_support::peak (out[c]), ceiling) << "channel " << c;
    }
}

// As a host does while a project plays: the editor is opened in a window and closed again, over
// and over, while the audio thread processes and automation moves every parameter.
TEST_P (HostedPlugin, TheEditorOpensAndClosesFiftyTimesWhileAudioRunsAndParametersMove)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    plugin->prepareToPlay (48000.0, 512);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (3);
        auto parameters = plugin->getParameters();

        while (running)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, random.nextFloat() * 0.2f - 0.1f);

            // Automation arrives with the blocks, on the audio thread.
            for (auto* parameter : parameters)
                parameter->setValue (random.nextFloat());

            plugin->processBlock (buffer, midi);
            ++blocks;
            juce::Thread::sleep (2);
        }
    });

    for (int round = 0; round < 50; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << "round " << round;
        // The plug-in's own frame at its default scale: 0.4 of 1800 x 1990.
        EXPECT_EQ (editor->getWidth(), 720);
        EXPECT_EQ (editor->getHeight(), 796);

        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        pumpMessagesUntil ([] { return false; }, round % 10 == 0 ? 200 : 20);
        testing_support::closeHostedEditor (*plugin, editor);
    }

    running = false;
    audio.join();
    plugin->releaseResources();

    EXPECT_GT (blocks.load(), 50);
}

// Hosts may restore a project on a thread of their own while the plug-in's window is open and the
// audio runs: the window follows each restored preset and nothing breaks.
TEST (HostedVST3, TheOpenEditorFollowsStatesRestoredOnAHostThreadWhileAudioRuns)
{
    testing_support::FreshUserFiles freshUserFiles;

    // A user preset with a long comment: the preset strip takes a while to compare with it.
    const auto large = testing_support::userPresetFolder().getChildFile ("Large.preset");
    ASSERT_TRUE (large.getParentDirectory().createDirectory());
    ASSERT_TRUE (large.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- " + juce::String::repeatedString ("notes ", 100000)
                                        + "-->\n<Parameters presetName=\"Large\" dspSelection=\"1\">\n"
                                          "  <PARAM id=\"KNOB1\" value=\"0.25\"/>\n</Parameters>\n"));

    auto plugin = loadVST3();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    // Saved projects naming presets, on different cards.
    struct Saved { juce::String name, path; int card; const juce::StringArray& names; };
    const Saved saved[] { { "Kingpin", "$FACTORY/Kingpin.preset", 3, vevarOvezazNames },
                          { "Large", large.getFullPathName(), 1, cardOneNames },
                          { "Grand Canyon", "$FACTORY/Grand Canyon.preset", 4, canyonNames } };
    std::vector<juce::MemoryBlock> states;

    for (const auto& [name, path, card, names] : saved)
    {
        juce::StringPairArray attributes;
        attributes.set ("presetName", name);
        attributes.set ("presetPath", path);
        attributes.set ("dspSelection", juce::String (card));
        states.push_back (testing_support::hostStateWithAttributes (*plugin, true, attributes));
        ASSERT_FALSE (states.back().isEmpty());
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);

    constexpr int rounds = 3000;
    std::atomic<bool> running { true }, restored { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (5);
        auto parameters = plugin->getParameters();

        while (running)
        {
            buffer.clear();
            parameters[random.nextInt (parameters.size())]->setValue (random.nextFloat());
            plugin->processBlock (buffer, midi);
        }
    });

    // The component's own state, which a host hands straight to IComponent::setState on its
    // thread: JUCE's hosting would hold the message thread still around the call.
    auto* component = testing_support::vst3Component (*plugin);
    ASSERT_NE (component, nullptr);

    std::thread host ([&]
    {
        for (int round = 0; round < rounds; ++round)
        {
            testing_support::ReadOnlyStream stream (testing_support::vst3ComponentState (states[(size_t) round % states.size()]));
            EXPECT_EQ (component->setState (&stream), Steinberg::kResultTrue);
        }

        restored = true;
    });

    // Meanwhile the host's own controls move the parameters on the message thread.
    juce::Random random (6);
    auto parameters = plugin->getParameters();

    EXPECT_TRUE (pumpMessagesUntil ([&]
    {
        parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
        return restored.load();
    }, 120000));

    host.join();
    running = false;
    audio.join();

    // The window and the host follow the last state restored.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return firstNames (*plugin, 7) == saved[(rounds - 1) % std::size (saved)].names; }));
    testing_support::closeHostedEditor (*plugin, editor);
    plugin->releaseResources();
}

// What a host does while a sustained two-tone plays: its own bypass, automation of the gain and
// the card's BYPASS, each every half second. After each change the high-passed output steps no
// more than 6 dB beyond its own settled steps.
TEST (HostedVST3, TransitionsStayWithinSixDecibelsOfTheSignalsOwnStep)
{
    using namespace transitions;

    auto setParameter = [] (Stage& stage, int index, float value)
    {
        stage.plugin.getParameters()[index]->setValueNotifyingHost (value);
    };

    // KNOB3 between two texts in the card's own unit, as a host's automation lane moves it.
    auto gainMove = [setParameter] (const char* from, const char* to, double ramp) -> std::function<void (Stage&, float)>
    {
        return [=] (Stage& stage, float position)
        {
            auto* gain = stage.plugin.getParameters()[5];
            const float a = gain->getValueForText (from), b = gain->getValueForText (to);
            setParameter (stage, 5, a + (b - a) * position);
        };
    };

    struct HostRow
    {
        Transition transition;
        const juce::StringArray& names;
        juce::StringArray defaults;   // SWITCH, WHEEL, KNOB1 .. KNOB4 as the card shows them
    };

    const juce::StringArray vevarOvezazDefaults { "OFF", "1.00", "20", "0.50", "-3.0", "60" };
    const juce::StringArray canyonDefaults { "ON", "100", "30", "50", "0.0", "40" };

    const HostRow rows[] {
        { { "host bypass", 3, [] (Stage& stage, float position) { stage.hostBypassed = position >= 0.5f; } },
          vevarOvezazNames, vevarOvezazDefaults },
        { { "host bypass", 4, [] (Stage& stage, float position) { stage.hostBypassed = position >= 0.5f; } },
          canyonNames, canyonDefaults },
        { { "GAIN 50 ms ramp", 3, gainMove ("-3", "-21", 0.05), 0.05 }, vevarOvezazNames, vevarOvezazDefaults },
        { { "BYPASS", 4, [setParameter] (Stage& stage, float position) { setParameter (stage, 0, position >= 0.5f ? 1.0f : 0.0f); } },
          canyonNames, canyonDefaults },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.transition.event) + " on card " + juce::String (row.transition.card));

        const auto figures = measureTransitions ([&row]() -> std::unique_ptr<juce::AudioProcessor>
        {
            auto plugin = loadVST3 (sampleRate, blockSize);
            if (plugin == nullptr)
                return {};
            plugin->prepareToPlay (sampleRate, blockSize);
            insertCardThroughHostState (*plugin, row.transition.card, row.names);
            EXPECT_EQ (firstNames (*plugin, 7), row.names);

            // The card's own defaults, as a host sets them from a project.
            for (int i = 0; i < row.defaults.size(); ++i)
            {
                auto* parameter = plugin->getParameters()[1 + i];
                parameter->setValueNotifyingHost (parameter->getValueForText (row.defaults[i]));
                EXPECT_EQ (parameter->getCurrentValueAsText(), row.defaults[i]) << parameter->getName (20);
            }

            return plugin;
        }, row.transition);

        std::printf ("VST3 %s on card %d: largest step %.1f dBFS, held still %.1f dBFS\n", row.transition.event,
                     row.transition.card, figures.largestStepDb, figures.ownStepDb);
        EXPECT_LE (figures.largestStepDb, figures.ownStepDb + 6.0f);
    }
}

//==============================================================================
// Hostile host state, handed over as a host restoring a project does.

namespace
{
// The wrapper's trailer after the plug-in's blob: the bytes from the blob's end.
juce::MemoryBlock trailerOf (const juce::MemoryBlock& pluginState)
{
    const auto storedLength = juce::ByteOrder::littleEndianInt (pluginState.getData()) == 0x21324356
                                  ? (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (pluginState.getData()) + 4)
                                  : pluginState.getSize();
    const auto start = juce::jmin (pluginState.getSize(), storedLength + 9);
    return juce::MemoryBlock (static_cast<const char*> (pluginState.getData()) + start, pluginState.getSize() - start);
}

// Prepares the plug-in and turns its FEEDBACK to 0.8, which a refused state must leave as it is.
juce::AudioProcessorParameter* prepareWithFeedbackAtEightTenths (juce::AudioPluginInstance& plugin)
{
    plugin.prepareToPlay (48000.0, 512);
    auto* feedback = findParameter (plugin, "FEEDBACK");

    if (feedback != nullptr)
        feedback->setValueNotifyingHost (0.8f);

    return feedback;
}
} // namespace

TEST_P (HostedPlugin, HostileStateBlobsAreRefusedPromptlyAndChangeNothing)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    auto* feedback = prepareWithFeedbackAtEightTenths (*plugin);
    ASSERT_NE (feedback, nullptr);

    for (const auto& [name, text] : testing_support::hostileParameterDocuments())
    {
        const auto hostState = changePluginState (*plugin, juce::String (GetParam()) == "VST3", [&text = text] (const juce::MemoryBlock& original)
        {
            auto changed = testing_support::stateBlob (text);
            changed.append (trailerOf (original).getData(), trailerOf (original).getSize());
            return changed;
        });
        ASSERT_FALSE (hostState.isEmpty());

        testing_support::mustReturnWithin (std::string (GetParam()) + " state with " + name,
                                           [&] { plugin->setStateInformation (hostState.getData(), (int) hostState.getSize()); });
        pumpMessagesUntil ([] { return false; }, 50);

        EXPECT_NEAR (feedback->getValue(), 0.8f, 1.0e-4f) << name;

        for (const auto& cardOneName : cardOneNames)
            EXPECT_NE (findParameter (*plugin, cardOneName), nullptr) << name << ": " << cardOneName;
    }
}

// The settings file is outside input too: the editor reads it when it opens and writes it when it
// is sized. One that fails the check neither holds the editor up nor is overwritten by it.
TEST_P (HostedPlugin, AnUnreadableSettingsFileNeitherHoldsUpTheEditorNorIsOverwrittenByIt)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    for (const auto& [name, text] : testing_support::hostileSettingsFiles())
    {
        testing_support::settingsFile().replaceWithData (text.data(), text.size());

        testing_support::mustReturnWithin (std::string (GetParam()) + " editor over " + name, [&]
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            EXPECT_EQ (editor->getWidth(), 720) << name;

            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
            pumpMessagesUntil ([] { return false; }, 100);
            testing_support::closeHostedEditor (*plugin, editor);
        }, testing_support::editorDeadline);

        juce::MemoryBlock onDisk;
        testing_support::settingsFile().loadFileAsData (onDisk);
        EXPECT_TRUE (onDisk == juce::MemoryBlock (text.data(), text.size())) << name;
    }

    plugin.reset();
    testing_support::resetUserFiles();
}

TEST (HostedVST3, ATrailerThatFitsCarriesTheBypassAndOneThatDoesNotIsIgnoredWhileTheBlobIsRestored)
{
    auto plugin = loadVST3();
    ASSERT_NE (plugin, nullptr);
    auto* feedback = prepareWithFeedbackAtEightTenths (*plugin);
    ASSERT_NE (feedback, nullptr);

    // A trailer as the wrapper wrote it still carries the host's bypass to another instance.
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);

    juce::MemoryBlock written;
    plugin->getStateInformation (written);
    auto other = loadVST3();
    ASSERT_NE (other, nullptr);
    other->setStateInformation (written.getData(), (int) written.getSize());
    ASSERT_NE (other->getBypassParameter(), nullptr);
    EXPECT_EQ (other->getBypassParameter()->getValue(), 1.0f);
    bypass->setValueNotifyingHost (0.0f);

    // The 8 bytes before the closing "JUCEPrivateData" hold the length of the wrapper's own data.
    const std::pair<const char*, juce::uint64> lengths[] {
        { "one byte more than the whole state", 0 },
        { "2^40", (juce::uint64) 1 << 40 },
        { "2^63 - 1", (juce::uint64) std::numeric_limits<juce::int64>::max() },
        { "2^64 - 1", std::numeric_limits<juce::uint64>::max() },
    };

    for (const auto& [name, length] : lengths)
    {
        const auto hostState = changePluginState (*plugin, true, [length = length] (const juce::MemoryBlock& original)
        {
            auto changed = original;
            const auto lengthOffset = changed.getSize() - std::strlen ("JUCEPrivateData") - sizeof (juce::uint64);
            const auto value = juce::ByteOrder::swapIfBigEndian (length != 0 ? length : (juce::uint64) changed.getSize() + 1);
            changed.copyFrom (&value, (int) lengthOffset, sizeof (value));
            return changed;
        });
        ASSERT_FALSE (hostState.isEmpty());

        feedback->setValueNotifyingHost (0.2f);
        testing_support::mustReturnWithin (std::string ("VST3 state whose trailer length is ") + name,
                                           [&] { plugin->setStateInformation (hostState.getData(), (int) hostState.getSize()); });

        EXPECT_NEAR (feedback->getValue(), 0.8f, 1.0e-4f) << name;
    }
}

// An LV2 host keeps the plug-in's state as JUCE's text form: the byte count, a dot, the bytes six
// bits per character. A project whose count was damaged is restored as nothing: the instance keeps
// its state and the host goes on.
TEST (HostedLV2, AStateStringWithADamagedByteCountChangesNothing)
{
    auto plugin = loadLV2();
    ASSERT_NE (plugin, nullptr);
    auto* feedback = prepareWithFeedbackAtEightTenths (*plugin);
    ASSERT_NE (feedback, nullptr);

    const std::pair<const char*, const char*> counts[] {
        { "minus one", "-1" },
        { "a negative count", "-429" },
        { "2^32 - 1", "4294967295" },
        { "more than the text carries", "99999999" },
        { "no count", "" },
        { "a count with a sign", "+20" },
    };

    for (const auto& [name, count] : counts)
    {
        const auto hostState = testing_support::changeLV2StateString (*plugin, [count = count] (const juce::String& stateString)
        {
            return count + stateString.fromFirstOccurrenceOf (".", true, false);
        });
        ASSERT_FALSE (hostState.isEmpty());

        testing_support::mustReturnWithin (std::string ("LV2 state string whose count is ") + name,
                                           [&] { plugin->setStateInformation (hostState.getData(), (int) hostState.getSize()); });

        EXPECT_NEAR (feedback->getValue(), 0.8f, 1.0e-4f) << name;
    }
}

// The project's one version reaches both formats as hosts read it: the VST3 factory's class
// version, and the release in the LV2 description.
TEST (HostedPlugins, BothFormatsCarryTheProjectsVersion)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, testing_support::vst3Bundle().getFullPathName());
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0]->version, NIMBRA_VERSION);

    const auto description = juce::File (NIMBRA_LV2_BUNDLE).getChildFile ("dsp.ttl").loadFileAsString();
    EXPECT_TRUE (description.contains ("doap:revision \"" NIMBRA_VERSION "\"")) << description;
}
