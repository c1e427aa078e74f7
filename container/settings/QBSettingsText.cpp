/*
 * Builds the file text as a new XML tree, with one VALUE element per value that can be written,
 * and serializes it through juce::XmlElement, which escapes the attributes.
 */
#include "container/settings/QBSettingsText.h"

#include "container/presets/QBDocumentReader.h"

namespace QBSettingsText
{
juce::String fileText (const juce::StringPairArray& values)
{
    juce::XmlElement root ("PROPERTIES");

    for (int i = 0; i < values.size(); ++i)
    {
        const auto& value = values.getAllValues()[i];

        // The key is then absent from the file.
        if (! QBDocumentReader::isReadableSettingValue (value))
            continue;

        auto* setting = root.createNewChildElement ("VALUE");
        setting->setAttribute ("name", values.getAllKeys()[i]);
        setting->setAttribute ("val", value);
    }

    return root.toString();
}
} // namespace QBSettingsText
