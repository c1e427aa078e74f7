#pragma once

#include <juce_core/juce_core.h>

// Reads the product's stored documents from bytes that came from outside: the state blob that a
// host hands back, a preset file, the favourites file and a settings file. Each text passes the shape check
// (QBDocumentShape) before JUCE's reader sees it; anything else is refused whole.
//
// Needs only juce_core, so that the fuzzers link it without the plug-in.
namespace QBDocumentReader
{
// The state blob form: magic number 0x21324356, a stored length L, L bytes of text, a zero byte.
// Larger blocks are refused before anything is read.
constexpr size_t maximumStateBlobSize = 1 << 20;

// The XML of a state blob: the text is min(L, size - 8) bytes from offset 8, up to the first zero
// byte. nullptr when the block is too small or too large, the magic differs, L is 0, or the text
// is no parameter document.
std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, size_t size);

// A preset file's content: an optional UTF-8 byte-order mark, then a parameter document.
std::unique_ptr<juce::XmlElement> readParameterDocument (const void* data, size_t size);

// A favourites file's content: an optional UTF-8 byte-order mark, then a favourites list (or only
// blanks, which an interrupted write leaves behind and which holds no entry). Gives the string
// entries in file order, skipping others; false when the content is no favourites list.
bool readFavourites (const void* data, size_t size, juce::StringArray& keys);

// A settings file's content: an optional UTF-8 byte-order mark, then a settings document (or only
// blanks, which hold no value). Sets each named value into `values` in file order, as JUCE's
// properties file reads it: a "VALUE"'s element as one line of XML, otherwise its "val" attribute.
// False, with `values` untouched, when the content is no settings document, or when a value reads
// as XML (its first character after blanks is "<") without being a value element: readers of such
// a key, and JUCE's properties file whenever it writes, parse the value again.
bool readSettings (const void* data, size_t size, juce::StringPairArray& values);

// Whether a stored value is one that readSettings takes back.
bool isReadableSettingValue (const juce::String& value);
} // namespace QBDocumentReader
