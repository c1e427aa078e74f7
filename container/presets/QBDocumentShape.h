#pragma once

#include <cstddef>
#include <string_view>

// The shape check that every text from outside passes before a parser sees it: a state blob's
// XML, a preset file, the favourites file and a settings file.
//
// JUCE's XML and JSON readers recurse once per nesting level (a deep document overflows the
// stack), loop for ever on a processing instruction followed by text, expand document-type
// entities, and take UTF-8 on trust (invalid sequences make them read past the text). What the
// product stores is flat: one root element whose only children are empty "PARAM" elements, a list
// of preset keys, and settings whose values are at most a small, shallow element. So the check admits exactly those shapes, with every count and length
// bounded, and the readers only ever see input that they handle in linear time.
//
// Plain C++ without JUCE, so that the fuzzers run it directly.
namespace QBDocumentShape
{
// A larger text is refused before anything else is looked at.
constexpr size_t maximumDocumentSize = 1 << 20;

// Tag and attribute names, and the XML declaration, as written.
constexpr size_t maximumNameLength = 64;
constexpr size_t maximumDeclarationLength = 256;

// An attribute value or a favourites entry as written, references and escapes included: room for
// the longest path a system allows even when every character is written as a reference.
constexpr size_t maximumValueLength = 16384;

// Digits of a JSON number's integer or fraction part, and of its exponent: JUCE's JSON reader
// gathers the integer digits in a 64-bit integer without checking for overflow.
constexpr size_t maximumNumberDigits = 15;
constexpr size_t maximumExponentDigits = 3;

// Per element, and "PARAM" children of the root; the product writes 6 and 7.
constexpr int maximumAttributes = 32;
constexpr int maximumParameters = 128;

// Keys of a settings file (its store looks keys up one by one, in quadratic time overall), and a
// value as written: room for a state kept in a setting, encoded as text.
constexpr int maximumSettings = 256;
constexpr size_t maximumSettingValueLength = 1 << 18;

// A setting's value that is itself XML (an audio device set-up): elements nested at most this
// deep, and at most this many in all.
constexpr int maximumValueElementDepth = 8;
constexpr int maximumValueElements = 256;

// UTF-8 as the standard defines it: no overlong forms, no surrogates, nothing above U+10FFFF,
// no sequence cut short, and no zero byte (the readers would stop there and see less than the
// check saw).
bool isValidUtf8 (std::string_view text) noexcept;

// A parameter document, as state blobs and preset files hold one:
//   optional blanks and an XML declaration "<?xml ...?>", then blanks and comments;
//   one root element with at most maximumAttributes attributes, either empty or holding only
//   blanks, comments and up to maximumParameters empty "PARAM" elements with attributes;
//   then only blanks and comments.
// Attribute values hold no "<", no control characters other than tab, CR and LF, and "&" only
// as one of the five named references or a numeric reference to a character.
// No processing instruction after the declaration, no document type, no CDATA, no text.
bool isParameterDocument (std::string_view text) noexcept;

// A favourites file: one flat JSON array whose elements are strings (or plain numbers, true,
// false or null, which readers skip), as many as the document size allows, with JSON blanks around.
// Strings hold no control characters, and their escapes name characters (no "\u0000" and no
// unpaired surrogate).
bool isFavouritesList (std::string_view text) noexcept;

// A settings file as JUCE's properties files write one:
//   optional blanks and an XML declaration, then blanks and comments;
//   one root element "PROPERTIES" with attributes, either empty or holding only blanks, comments
//   and up to maximumSettings "VALUE" elements with attributes;
//   each "VALUE" either empty or holding blanks, comments and at most one value element;
//   then only blanks and comments.
// Attributes as in a parameter document, each value at most maximumSettingValueLength as written.
bool isSettingsDocument (std::string_view text) noexcept;

// A value element alone, with blanks around it: an element with attributes whose content is only
// blanks, comments and further value elements, at most maximumValueElementDepth deep and
// maximumValueElements in all, with no text.
bool isValueElement (std::string_view text) noexcept;
} // namespace QBDocumentShape
