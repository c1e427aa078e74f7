/*
 * Maps between factory preset keys and names, and turns a stored factory XML text into a
 * parameter-state tree. getFactoryName strips the prefix and extension by length alone, and the
 * lookups then search names for what is left, so a key counts as factory only when that middle is
 * a loaded name.
 */
#include "container/presets/QBFactoryPresets.h"

const juce::String QBFactoryPresets::keyPrefix ("$FACTORY");

namespace
{
const juce::String presetNameAttribute ("presetName");
const juce::String keyExtension (".preset");
// The prefix plus its slash: 8 + 1 = 9 characters.
const int factoryPrefixLength = QBFactoryPresets::keyPrefix.length() + 1;   // "$FACTORY/"
const int extensionLength = keyExtension.length();
}

juce::String QBFactoryPresets::getFactoryPresetName (int index) const
{
    return getFactoryPreset (index).getProperty (presetNameAttribute).toString();
}

juce::ValueTree QBFactoryPresets::getFactoryPreset (int index) const
{
    if (! juce::isPositiveAndBelow (index, xml.size()))
        return {};

    if (auto element = juce::parseXML (xml[index]))
        return juce::ValueTree::fromXml (*element);

    return {};
}

juce::String QBFactoryPresets::getFactoryName (const juce::String& key)
{
    const int length = key.length();

    // A key no longer than prefix and extension together (9 + 7 = 16 characters) holds no name, so
    // "$FACTORY/.preset" yields an empty string.
    if (length <= factoryPrefixLength + extensionLength)
        return {};

    return key.substring (factoryPrefixLength, length - extensionLength);
}

juce::String QBFactoryPresets::makeFactoryKey (const juce::String& name)
{
    return keyPrefix + "/" + name + keyExtension;
}

bool QBFactoryPresets::isFactoryLoaded (const juce::String& key) const
{
    return names.contains (getFactoryName (key));
}

int QBFactoryPresets::getFactoryIndex (const juce::String& key) const
{
    return names.indexOf (getFactoryName (key));
}

bool QBFactoryPresets::isFactoryKey (const juce::String& key) const
{
    return key.startsWith (keyPrefix) && isFactoryLoaded (key);
}
