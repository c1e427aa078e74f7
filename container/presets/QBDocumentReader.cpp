/*
 * Turns raw bytes from outside into parsed documents, refusing anything that the hand-written
 * shape checks in QBDocumentShape reject before a JUCE parser runs. Preset files and state blobs
 * become XmlElements; favourites and settings files fill the caller's arrays and report success.
 * Each reader first strips an optional byte-order mark or the blob header, and text is converted
 * to juce::String only after it has passed a shape check.
 */
#include "container/presets/QBDocumentReader.h"

#include "container/presets/QBDocumentShape.h"

#include <string_view>
#include <utility>
#include <vector>

namespace
{
constexpr juce::uint32 stateBlobMagic = 0x21324356;   // "VC2!"
constexpr size_t stateBlobHeaderSize = 8;

std::string_view withoutByteOrderMark (const void* data, size_t size)
{
    // A null pointer gives an empty view whatever the size says; the parameter reader then refuses
    // it and the favourites and settings readers treat it as blank.
    std::string_view text (static_cast<const char*> (data), data != nullptr ? size : 0);

    if (text.substr (0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix (3);

    return text;
}

juce::String toString (std::string_view checkedUtf8)
{
    return juce::String (juce::CharPointer_UTF8 (checkedUtf8.data()),
                         juce::CharPointer_UTF8 (checkedUtf8.data() + checkedUtf8.size()));
}

std::unique_ptr<juce::XmlElement> parseParameterDocument (std::string_view text)
{
    if (! QBDocumentShape::isParameterDocument (text))
        return {};

    return juce::parseXML (toString (text));
}

bool isBlank (std::string_view text)
{
    return text.find_first_not_of (" \t\r\n") == std::string_view::npos;
}

const juce::Identifier settingTag ("VALUE");
const juce::Identifier settingNameAttribute ("name");
const juce::Identifier settingValueAttribute ("val");
} // namespace

namespace QBDocumentReader
{
std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, size_t size)
{
    // At least one byte of text must follow the 8-byte header.
    if (data == nullptr || size < stateBlobHeaderSize + 1 || size > maximumStateBlobSize)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != stateBlobMagic)
        return {};

    const auto storedLength = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (storedLength == 0)
        return {};

    // A stored length larger than the block is clipped: size 100 with L = 200 gives 92 bytes.
    // Cutting at the first zero byte drops the terminator when L counts it; otherwise the shape
    // check would refuse the text, because it rejects zero bytes.
    std::string_view text (bytes + stateBlobHeaderSize, juce::jmin (storedLength, size - stateBlobHeaderSize));
    text = text.substr (0, text.find ('\0'));

    return parseParameterDocument (text);
}

std::unique_ptr<juce::XmlElement> readParameterDocument (const void* data, size_t size)
{
    return parseParameterDocument (withoutByteOrderMark (data, size));
}

bool readFavourites (const void* data, size_t size, juce::StringArray& keys)
{
    // Cleared first, so keys is empty whenever false is returned.
    keys.clear();
    const auto text = withoutByteOrderMark (data, size);

    if (isBlank (text))
        return true;

    if (! QBDocumentShape::isFavouritesList (text))
        return false;

    const auto parsed = juce::JSON::parse (toString (text));
    const auto* entries = parsed.getArray();

    if (entries == nullptr)
        return false;

    // Numbers, booleans and nulls pass the shape check but are dropped here.
    for (const auto& entry : *entries)
        if (entry.isString())
            keys.add (entry.toString());

    return true;
}

bool isReadableSettingValue (const juce::String& value)
{
    // The blanks that JUCE's XML reader skips before it looks for an element.
    if (! value.trimStart().startsWithChar ('<'))
        return true;

    return QBDocumentShape::isValueElement (value.toStdString());
}

bool readSettings (const void* data, size_t size, juce::StringPairArray& values)
{
    const auto text = withoutByteOrderMark (data, size);

    if (isBlank (text))
        return true;

    if (! QBDocumentShape::isSettingsDocument (text))
        return false;

    const auto document = juce::parseXML (toString (text));

    if (document == nullptr)
        return false;

    // Values are gathered first and copied only after the last one passes. A repeated name ends up
    // with its last value, because set replaces the earlier one.
    std::vector<std::pair<juce::String, juce::String>> read;

    for (auto* setting : document->getChildWithTagNameIterator (settingTag.toString()))
    {
        const auto name = setting->getStringAttribute (settingNameAttribute);

        // A VALUE without a name is skipped rather than refused.
        if (name.isEmpty())
            continue;

        const auto* element = setting->getFirstChildElement();
        const auto value = element != nullptr ? element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                              : setting->getStringAttribute (settingValueAttribute);

        if (! isReadableSettingValue (value))
            return false;

        read.emplace_back (name, value);
    }

    for (const auto& [name, value] : read)
        values.set (name, value);

    return true;
}
} // namespace QBDocumentReader
