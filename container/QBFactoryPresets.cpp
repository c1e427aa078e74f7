/*
 * Looks up factory presets, stored as XML text in xml with their names in names, either by index
 * or by a "$FACTORY/<name>.preset" key.
 */
#include "QBFactoryPresets.h"

namespace
{
constexpr int factoryPrefixLength = 9;   // "$FACTORY/"
constexpr int extensionLength = 7;       // ".preset"
}

juce::String QBFactoryPresets::getFactoryPresetName (int index) const
{
    return getFactoryPreset (index).getProperty ("presetName").toString();
}

juce::ValueTree QBFactoryPresets::getFactoryPreset (int index) const
{
    // A bad index or text that fails to parse gives an invalid tree, so getFactoryPresetName reads
    // it as an empty name.
    if (! juce::isPositiveAndBelow (index, xml.size()))
        return {};

    if (auto element = juce::parseXML (xml[index]))
        return juce::ValueTree::fromXml (*element);

    return {};
}

juce::String QBFactoryPresets::getFactoryName (const juce::String& key)
{
    const int length = key.length();

    // Cuts by position only: "$FACTORY/Warm.preset" (20 characters) yields substring (9, 13),
    // "Warm", while keys of 16 characters or fewer yield an empty name.
    if (length <= factoryPrefixLength + extensionLength)
        return {};

    return key.substring (factoryPrefixLength, length - extensionLength);
}

bool QBFactoryPresets::isFactoryLoaded (const juce::String& key) const
{
    return names.contains (getFactoryName (key));
}

int QBFactoryPresets::getFactoryIndex (const juce::String& key) const
{
    return names.indexOf (getFactoryName (key));
}
