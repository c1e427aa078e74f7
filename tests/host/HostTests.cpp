#include <gtest/gtest.h>

#include "tests/support/HostileInputs.h"
#include "tests/support/TestProcessing.h"
#include "tests/support/Watchdog.h"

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

    // The plug-in's state is JUCE's binary XML form; this program has its own copy of JUCE, not the
    // plug-in's code, so it reads and writes the form through JUCE.
    auto xml = juce::AudioProcessor::getXmlFromBinary (pluginState.getData(), (int) pluginState.getSize());
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("dspSelection", card);

    const auto storedLength = juce::ByteOrder::littleEndianInt (static_cast<const char*> (pluginState.getData()) + 4);
    const auto trailerStart = (size_t) storedLength + 8;

    juce::MemoryBlock rewritten;
    juce::AudioProcessor::copyXmlToBinary (*xml, rewritten);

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

//==============================================================================
// Hostile host state, handed over as a host restoring a project does.

namespace
{
using PluginStateChange = std::function<juce::MemoryBlock (const juce::MemoryBlock& pluginState)>;

// The host's state for the plug-in with the plug-in's own bytes inside it replaced: for the VST3
// the component's stream (blob and the wrapper's trailer), for the LV2 the saved state string.
juce::MemoryBlock changePluginState (juce::AudioPluginInstance& instance, bool isVST3, const PluginStateChange& change)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);

    if (isVST3)
    {
        auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        auto* component = head != nullptr ? head->getChildByName ("IComponent") : nullptr;

        if (component == nullptr)
            return {};

        juce::MemoryBlock pluginState;
        pluginState.fromBase64Encoding (component->getAllSubText());
        component->deleteAllTextElements();
        component->addTextElement (change (pluginState).toBase64Encoding());

        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*head, result);
        return result;
    }

    const auto text = hostState.toString();
    const auto key = juce::String (":StateString> \"");
    const int start = text.indexOf (key) + key.length();
    const int end = text.indexOfChar (start, '"');

    if (start < key.length() || end < start)
        return {};

    juce::MemoryBlock pluginState;
    pluginState.fromBase64Encoding (text.substring (start, end));

    const auto changed = text.substring (0, start) + change (pluginState).toBase64Encoding() + text.substring (end);
    return juce::MemoryBlock (changed.toRawUTF8(), changed.getNumBytesAsUTF8());
}

// The wrapper's trailer after the plug-in's blob: the bytes from the blob's end.
juce::MemoryBlock trailerOf (const juce::MemoryBlock& pluginState)
{
    const auto storedLength = juce::ByteOrder::littleEndianInt (pluginState.getData()) == 0x21324356
                                  ? (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (pluginState.getData()) + 4)
                                  : pluginState.getSize();
    const auto start = juce::jmin (pluginState.getSize(), storedLength + 9);
    return juce::MemoryBlock (static_cast<const char*> (pluginState.getData()) + start, pluginState.getSize() - start);
}
} // namespace

TEST_P (HostedPlugin, HostileStateBlobsAreRefusedPromptlyAndChangeNothing)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    auto* feedback = findParameter (*plugin, "FEEDBACK");
    ASSERT_NE (feedback, nullptr);
    feedback->setValueNotifyingHost (0.8f);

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

TEST (HostedVST3, ATrailerThatFitsCarriesTheBypassAndOneThatDoesNotIsIgnoredWhileTheBlobIsRestored)
{
    auto plugin = loadVST3();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    auto* feedback = findParameter (*plugin, "FEEDBACK");
    ASSERT_NE (feedback, nullptr);
    feedback->setValueNotifyingHost (0.8f);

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

