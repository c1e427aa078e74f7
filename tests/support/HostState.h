#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// Reaching the plug-in's own state inside the state that a host keeps for it, as a host restoring a
// project changes it. For programs with their own JUCE with hosting (host tests, host benchmarks).
namespace testing_support
{
using PluginStateChange = std::function<juce::MemoryBlock (const juce::MemoryBlock& pluginState)>;

// The VST3 component's own stream (the plug-in's blob and the wrapper's trailer) inside the state
// that JUCE's hosting keeps for a VST3; empty when there is none.
inline juce::MemoryBlock vst3ComponentState (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock pluginState;

    if (auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = head->getChildByName ("IComponent"))
            pluginState.fromBase64Encoding (component->getAllSubText());

    return pluginState;
}

// The LV2 host's state for the plug-in with the plug-in's state string (JUCE's text form of its
// bytes: their count, a dot, six bits per character) replaced as it stands.
inline juce::MemoryBlock changeLV2StateString (juce::AudioPluginInstance& instance,
                                               const std::function<juce::String (const juce::String&)>& change)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);

    const auto text = hostState.toString();
    const auto key = juce::String (":StateString> \"");
    const int start = text.indexOf (key) + key.length();
    const int end = text.indexOfChar (start, '"');

    if (start < key.length() || end < start)
        return {};

    const auto changed = text.substring (0, start) + change (text.substring (start, end)) + text.substring (end);
    return juce::MemoryBlock (changed.toRawUTF8(), changed.getNumBytesAsUTF8());
}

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

    return changeLV2StateString (instance, [&change] (const juce::String& stateString)
    {
        juce::MemoryBlock pluginState;
        pluginState.fromBase64Encoding (stateString);
        return change (pluginState).toBase64Encoding();
    });
}

// The host's state for the plug-in with other root attributes in the plug-in's own state (the
// card, the preset's name and path): how a host that restores a project changes them.
inline juce::MemoryBlock hostStateWithAttributes (juce::AudioPluginInstance& instance, bool isVST3,
                                                  const juce::StringPairArray& attributes)
{
    return changePluginState (instance, isVST3, [attributes] (const juce::MemoryBlock& pluginState)
    {
        // The plug-in's state is JUCE's binary XML form, perhaps followed by the VST3 wrapper's
        // trailer; this program has its own copy of JUCE, so it reads and writes the form itself.
        auto xml = juce::AudioProcessor::getXmlFromBinary (pluginState.getData(), (int) pluginState.getSize());

        if (xml == nullptr)
            return pluginState;

        for (const auto& name : attributes.getAllKeys())
            xml->setAttribute (name, attributes[name]);

        // The form is a magic number and the text's length (four bytes each), the text and its
        // terminating zero: the trailer starts 9 bytes past the stored length.
        const auto storedLength = juce::ByteOrder::littleEndianInt (static_cast<const char*> (pluginState.getData()) + 4);
        const auto trailerStart = (size_t) storedLength + 9;

        juce::MemoryBlock rewritten;
        juce::AudioProcessor::copyXmlToBinary (*xml, rewritten);

        if (trailerStart < pluginState.getSize())
            rewritten.append (static_cast<const char*> (pluginState.getData()) + trailerStart, pluginState.getSize() - trailerStart);

        return rewritten;
    });
}

// The host's state for the plug-in with another card in the plug-in's own state: how a host that
// restores a project changes the card.
inline juce::MemoryBlock hostStateWithCard (juce::AudioPluginInstance& instance, bool isVST3, int card)
{
    juce::StringPairArray attributes;
    attributes.set ("dspSelection", juce::String (card));
    return hostStateWithAttributes (instance, isVST3, attributes);
}
} // namespace testing_support
