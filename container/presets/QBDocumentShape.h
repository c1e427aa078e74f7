#pragma once

#include <cstddef>
#include <string_view>

// The shape check that every text from outside passes before a parser sees it: a state blob's
// XML, a preset file and the favourites file.
//
// JUCE's XML and JSON readers recurse once per nesting level (a deep document overflows the
// stack), loop for ever on a processing instruction followed by text, expand document-type
// entities, and take UTF-8 on trust (invalid sequences make them read past the text). What the
// product stores is flat: one root element whose only children are empty "PARAM" elements, and a
// list of preset keys. So the check admits exactly those shapes, with every count and length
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
} // namespace QBDocumentShape
