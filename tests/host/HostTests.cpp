#include <gtest/gtest.h>

#include "container/processor/QBProcessor.h"
#include "tests/support/EditorTesting.h"
#include "tests/support/TestProcessing.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The built VST3 and LV2 plug-ins, loaded through JUCE's own hosting and driven as a host does.

namespace
{
using testing_support::pumpMessagesUntil;
using testing_support::render;

const juce::StringArray cardOneNames { "Bypass", "SYNC", "SPEED", "FEEDBACK", "RESONANCE", "GAIN", "MIX" };
const juce::StringArray canyonNames { "Bypass", "GORGE", "SIZE", "PRE DLY", "FLOW", "GAIN", "MIX" };

juce::File vst3Bundle()
{
    // .../QBNimbra.vst3/Contents/x86_64-linux/QBNimbra.so
    return juce::File (NIMBRA_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

std::unique_ptr<juce::AudioPluginInstance> loadVST3 (double rate = 48000.0, int block = 512)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, vst3Bundle().getFullPathName());

    if (found.isEmpty())
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], rate, block, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> loadLV2 (double rate = 48000.0, int block = 512)
{
    juce::LV2PluginFormat format;
    const auto uris = format.searchPathsForPlugins (juce::FileSearchPath (juce::File (NIMBRA_LV2_BUNDLE).getParentDirectory().getFullPathName()), true, false);

    for (const auto& uri : uris)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, uri);

        if (! found.isEmpty() && found[0]->name == "QB Nimbra")
        {
            juce::String error;
            auto instance = format.createInstanceFromDescription (*found[0], rate, block, error);
            EXPECT_TRUE (error.isEmpty()) << error;
            return instance;
        }
    }

    return {};
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (64) == name)
            return parameter;

    return nullptr;
}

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
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    ASSERT_NE (head, nullptr);
    auto* component = head->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);

    juce::MemoryBlock pluginState;
    ASSERT_TRUE (pluginState.fromBase64Encoding (component->getAllSubText()));

    auto xml = QBProcessor::readStateBlob (pluginState.getData(), (int) pluginState.getSize());
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("dspSelection", card);

    const auto storedLength = juce::ByteOrder::littleEndianInt (static_cast<const char*> (pluginState.getData()) + 4);
    const auto trailerStart = (size_t) storedLength + 8;

    juce::MemoryBlock rewritten;
    QBProcessor::writeStateBlob (juce::ValueTree::fromXml (*xml), rewritten);

    if (trailerStart < pluginState.getSize())
        rewritten.append (static_cast<const char*> (pluginState.getData()) + trailerStart, pluginState.getSize() - trailerStart);

    component->deleteAllTextElements();
    component->addTextElement (rewritten.toBase64Encoding());

    juce::MemoryBlock newHostState;
    juce::AudioProcessor::copyXmlToBinary (*head, newHostState);
    instance.setStateInformation (newHostState.getData(), (int) newHostState.getSize());

    // The new names reach the host from the plug-in's own message thread.
    pumpMessagesUntil ([&] { return firstNames (instance, 7) == expectedNames; });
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
        render (*plugin, [] (int, int) { return 0.0f; }, 512, 256);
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

    const auto out = render (*plugin, [] (int, int) { return 0.0f; }, 48000, 512);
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

    render (*source, [] (int, int) { return 0.0f; }, 1024, 512);

    juce::MemoryBlock state;
    source->getStateInformation (state);

    auto target = load();
    ASSERT_NE (target, nullptr);
    target->setStateInformation (state.getData(), (int) state.getSize());
    target->prepareToPlay (48000.0, 512);
    render (*target, [] (int, int) { return 0.0f; }, 1024, 512);

    for (auto [name, value] : settings)
    {
        auto* parameter = findParameter (*target, name);
        ASSERT_NE (parameter, nullptr) << name;
        EXPECT_NEAR (parameter->getValue(), value, 1.0e-4f) << name;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::Values ("VST3", "LV2"));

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

    plugin->editorBeingDeleted (window.get());
    window.reset();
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
    const auto out = render (*plugin, impulse, 2048, 256, true);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 2048; ++i)
            ASSERT_EQ (out[(size_t) c][(size_t) i], i == 300 + latency ? 0.5f : 0.0f) << c << " " << i;
}
