#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// Loading the built VST3 and LV2 plug-ins through JUCE's own hosting, and reaching the plug-in's
// own state inside the state that the host keeps for it. For the host-test program, which has its
// own JUCE with hosting.
namespace testing_support
{
inline juce::File vst3Bundle()
{
    // .../QBNimbra.vst3/Contents/x86_64-linux/QBNimbra.so
    return juce::File (NIMBRA_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

inline std::unique_ptr<juce::AudioPluginInstance> loadVST3 (double rate = 48000.0, int block = 512)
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

inline std::unique_ptr<juce::AudioPluginInstance> loadLV2 (double rate = 48000.0, int block = 512)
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

inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (64) == name)
            return parameter;

    return nullptr;
}

using PluginStateChange = std::function<juce::MemoryBlock (const juce::MemoryBlock& pluginState)>;

// The host's state for the plug-in with the plug-in's own bytes inside it replaced: for the VST3
// the component's stream (blob and the wrapper's trailer), for the LV2 the saved state string.
inline juce::MemoryBlock changePluginState (juce::AudioPluginInstance& instance, bool isVST3, const PluginStateChange& change)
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

// The host's state for the plug-in with another card in the plug-in's own state: how a host that
// restores a project changes the card.
inline juce::MemoryBlock hostStateWithCard (juce::AudioPluginInstance& instance, bool isVST3, int card)
{
    return changePluginState (instance, isVST3, [card] (const juce::MemoryBlock& pluginState)
    {
        // The plug-in's state is JUCE's binary XML form, perhaps followed by the VST3 wrapper's
        // trailer; this program has its own copy of JUCE, so it reads and writes the form itself.
        auto xml = juce::AudioProcessor::getXmlFromBinary (pluginState.getData(), (int) pluginState.getSize());

        if (xml == nullptr)
            return pluginState;

        xml->setAttribute ("dspSelection", card);

        const auto storedLength = juce::ByteOrder::littleEndianInt (static_cast<const char*> (pluginState.getData()) + 4);
        const auto trailerStart = (size_t) storedLength + 9;

        juce::MemoryBlock rewritten;
        juce::AudioProcessor::copyXmlToBinary (*xml, rewritten);

        if (trailerStart < pluginState.getSize())
            rewritten.append (static_cast<const char*> (pluginState.getData()) + trailerStart, pluginState.getSize() - trailerStart);

        return rewritten;
    });
}
} // namespace testing_support
