/*
 * Checks, without building any tree, that text has exactly the forms the readers accept: a
 * parameter document, a settings document, a single value element, or a JSON favourites list of
 * scalars. Each public check first bounds the size and validates UTF-8, then walks a Cursor
 * through small recursive readers that return false at the first unexpected character. The XML
 * readers share the rules for names, attributes, comments and end tags, and readContent drives
 * every element's children through a reader that the caller supplies. Counters and depth limits
 * from the header constants cap attributes, children, nesting and value lengths.
 */
#include "container/presets/QBDocumentShape.h"

#include <cstdint>
#include <utility>

namespace
{
using QBDocumentShape::maximumAttributes;
using QBDocumentShape::maximumDeclarationLength;
using QBDocumentShape::maximumNameLength;
using QBDocumentShape::maximumExponentDigits;
using QBDocumentShape::maximumNumberDigits;
using QBDocumentShape::maximumParameters;
using QBDocumentShape::maximumSettings;
using QBDocumentShape::maximumSettingValueLength;
using QBDocumentShape::maximumValueElementDepth;
using QBDocumentShape::maximumValueElements;
using QBDocumentShape::maximumValueLength;

constexpr uint32_t highestCodePoint = 0x10FFFF;

bool isSurrogate (uint32_t c)     { return c >= 0xD800 && c <= 0xDFFF; }
bool isHighSurrogate (uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate (uint32_t c)  { return c >= 0xDC00 && c <= 0xDFFF; }

bool isAsciiLetter (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit (char c)       { return c >= '0' && c <= '9'; }

int hexValue (char c)
{
    if (isDigit (c))         return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Blanks are the same four characters in XML and JSON.
bool isBlank (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Control characters other than the blanks.
bool isForbiddenControl (char c) { return (unsigned char) c < 0x20 && ! isBlank (c); }

// Names as JUCE's XML reader delimits them (ASCII letters, digits, "_", "-", ".", ":"), starting
// with a letter or "_".
bool isNameStart (char c) { return isAsciiLetter (c) || c == '_'; }
bool isNameCharacter (char c) { return isNameStart (c) || isDigit (c) || c == '-' || c == '.' || c == ':'; }

// A read position in the text; every step checks the end.
struct Cursor
{
    std::string_view text;
    size_t at = 0;

    bool atEnd() const noexcept { return at >= text.size(); }
    // Past the end, peek gives '\0'. Every public check rejects zero bytes before walking, so '\0'
    // can only mean the end, and it matches no name, digit or quote test.
    char peek (size_t ahead = 0) const noexcept { return at + ahead < text.size() ? text[at + ahead] : '\0'; }
    bool startsWith (std::string_view s) const noexcept { return text.substr (at, s.size()) == s; }

    bool take (std::string_view s) noexcept
    {
        if (! startsWith (s))
            return false;

        at += s.size();
        return true;
    }

    // Returns whether any blank was skipped.
    bool skipBlanks() noexcept
    {
        const auto start = at;
        while (! atEnd() && isBlank (text[at]))
            ++at;
        return at > start;
    }
};

//==============================================================================
// XML

bool readName (Cursor& c, std::string_view& name)
{
    if (! isNameStart (c.peek()))
        return false;

    const auto start = c.at;
    while (isNameCharacter (c.peek()))
        ++c.at;

    name = c.text.substr (start, c.at - start);
    return name.size() <= maximumNameLength;
}

// After "&": a named reference or a numeric one to a character other than zero.
bool readReference (Cursor& c)
{
    for (std::string_view named : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        if (c.take (named))
            return true;

    if (! c.take ("#"))
        return false;

    const bool hex = c.take ("x");
    // Six hex or seven decimal digits are enough for 0x10FFFF or 1114111 and keep value well
    // inside uint32. A longer run leaves a digit where ";" must be, so "&#x0010FFFF;" is refused
    // while "&#x10FFFF;" passes; "&#0;" and "&#xD800;" fail the final test.
    const size_t maximumDigits = hex ? 6 : 7;
    uint32_t value = 0;
    size_t digits = 0;

    for (; digits < maximumDigits; ++digits)
    {
        const char d = c.peek();
        const int digit = hex ? hexValue (d) : (isDigit (d) ? d - '0' : -1);

        if (digit < 0)
            break;

        value = value * (hex ? 16u : 10u) + (uint32_t) digit;
        ++c.at;
    }

    return digits > 0 && c.take (";") && value != 0 && value <= highestCodePoint && ! isSurrogate (value);
}

bool readAttributeValue (Cursor& c, size_t maximumLength)
{
    const char quote = c.peek();

    if (quote != '"' && quote != '\'')
        return false;

    // The length limit counts raw bytes between the quotes, with references counted as written.
    const auto start = ++c.at;

    while (! c.atEnd())
    {
        const char ch = c.text[c.at];

        if (ch == quote)
        {
            const auto length = c.at - start;
            ++c.at;
            return length <= maximumLength;
        }

        // A raw "<" or control character ends the check, and "&" must begin a complete reference.
        if (ch == '<' || isForbiddenControl (ch))
            return false;

        ++c.at;

        if (ch == '&' && ! readReference (c))
            return false;
    }

    return false;
}

// Attributes up to the end of the start tag; each one set off by a blank, "name = value".
bool readAttributes (Cursor& c, size_t maximumValueLengthHere = maximumValueLength)
{
    for (int count = 0;; ++count)
    {
        // Each attribute needs a blank before it, so in a="1"b="2" the b fails. When the next
        // character cannot start a name, the end of the start tag is left for the caller to check.
        const bool separated = c.skipBlanks();

        if (! isNameStart (c.peek()))
            return true;

        std::string_view name;

        if (! separated || count >= maximumAttributes || ! readName (c, name))
            return false;

        c.skipBlanks();

        if (! c.take ("="))
            return false;

        c.skipBlanks();

        if (! readAttributeValue (c, maximumValueLengthHere))
            return false;
    }
}

// Blanks and comments. A comment holds no "--" and does not end in "-", so its end is the first
// "-->" for every reader.
bool skipBlanksAndComments (Cursor& c)
{
    for (;;)
    {
        c.skipBlanks();

        if (! c.take ("<!--"))
            return true;

        // The search starts just after "<!--", so "<!---->" is an empty comment, while "<!-- a --
        // b -->" and "<!-- a --->" are refused because their first "--" is not followed by ">".
        const auto dashes = c.text.find ("--", c.at);

        if (dashes == std::string_view::npos || c.text.substr (dashes, 3) != "-->")
            return false;

        c.at = dashes + 3;
    }
}

// "<?xml" and pseudo-attributes up to the first "?>".
bool readDeclaration (Cursor& c)
{
    const auto start = c.at;

    // The blank after "<?xml" keeps out names such as "<?xml-stylesheet". Until "?>" only name
    // characters, blanks, "=" and quotes may follow, within a length measured from "<?xml".
    if (! c.take ("<?xml") || ! isBlank (c.peek()))
        return false;

    for (; ! c.atEnd(); ++c.at)
    {
        if (c.at - start > maximumDeclarationLength)
            return false;

        if (c.take ("?>"))
            return true;

        const char ch = c.text[c.at];
        const bool allowed = isNameCharacter (ch) || isBlank (ch) || ch == '=' || ch == '"' || ch == '\'';

        if (! allowed)
            return false;
    }

    return false;
}

// An end tag for the given name: "</name" and ">", blanks allowed before the ">".
bool readEndTag (Cursor& c, std::string_view expectedName)
{
    std::string_view name;

    if (! c.take ("</") || ! readName (c, name) || name != expectedName)
        return false;

    c.skipBlanks();
    return c.take (">");
}

// Blanks and comments, then the end tag of `name` or a child element that `readChild` takes.
template <typename ReadChild>
bool readContent (Cursor& c, std::string_view name, ReadChild&& readChild)
{
    for (;;)
    {
        if (! skipBlanksAndComments (c))
            return false;

        // Text between children is not allowed: anything other than blanks, comments or "</" goes
        // to readChild, whose "<" test refuses it.
        if (c.startsWith ("</"))
            return readEndTag (c, name);

        if (! readChild())
            return false;
    }
}

// "<PARAM" with attributes, either "/>" or ">" with only blanks before "</PARAM>".
bool readParameterElement (Cursor& c)
{
    std::string_view name;

    if (! c.take ("<") || ! readName (c, name) || name != "PARAM" || ! readAttributes (c))
        return false;

    if (c.take ("/>"))
        return true;

    if (! c.take (">"))
        return false;

    c.skipBlanks();
    return readEndTag (c, name);
}

bool readRootElement (Cursor& c)
{
    std::string_view rootName;

    // The root's name is not checked here, unlike the PROPERTIES root of settings documents.
    if (! c.take ("<") || ! readName (c, rootName) || ! readAttributes (c))
        return false;

    if (c.take ("/>"))
        return true;

    int parameters = 0;
    // The post-increment lets exactly maximumParameters children through; the next one fails
    // before it is read.
    return c.take (">") && readContent (c, rootName, [&] { return parameters++ < maximumParameters && readParameterElement (c); });
}

// An element of a setting's value: attributes, and only further such elements inside, `depthLeft`
// levels at most, each one counted against `elementsLeft`.
bool readValueElement (Cursor& c, int depthLeft, int& elementsLeft)
{
    std::string_view name;

    // elementsLeft is shared by reference across the whole value, so siblings and descendants all
    // draw from one budget. depthLeft 1 still allows an empty element but no child, since the
    // child would get 0.
    if (depthLeft <= 0 || --elementsLeft < 0)
        return false;

    if (! c.take ("<") || ! readName (c, name) || ! readAttributes (c, maximumSettingValueLength))
        return false;

    if (c.take ("/>"))
        return true;

    return c.take (">") && readContent (c, name, [&] { return readValueElement (c, depthLeft - 1, elementsLeft); });
}

// "<VALUE" with attributes, either "/>" or ">" with at most one value element before "</VALUE>".
bool readSettingElement (Cursor& c)
{
    std::string_view name;

    if (! c.take ("<") || ! readName (c, name) || name != "VALUE" || ! readAttributes (c, maximumSettingValueLength))
        return false;

    if (c.take ("/>"))
        return true;

    int elementsLeft = maximumValueElements;
    bool holdsElement = false;

    return c.take (">") && readContent (c, name, [&]
    {
        // std::exchange lets the first child through and makes any second one fail, whatever the
        // first one held.
        return ! std::exchange (holdsElement, true) && readValueElement (c, maximumValueElementDepth, elementsLeft);
    });
}

bool readSettingsRoot (Cursor& c)
{
    std::string_view rootName;

    if (! c.take ("<") || ! readName (c, rootName) || rootName != "PROPERTIES" || ! readAttributes (c))
        return false;

    if (c.take ("/>"))
        return true;

    int settings = 0;
    return c.take (">") && readContent (c, rootName, [&] { return settings++ < maximumSettings && readSettingElement (c); });
}

// Optional blanks and a declaration, blanks and comments, the root that `readRoot` takes, then only
// blanks and comments up to the end.
template <typename ReadRoot>
bool isDocument (std::string_view text, ReadRoot&& readRoot)
{
    if (text.size() > QBDocumentShape::maximumDocumentSize || ! QBDocumentShape::isValidUtf8 (text))
        return false;

    Cursor c { text };
    c.skipBlanks();

    // A declaration is recognised only at the start, after optional blanks. Any other "<?" there
    // is refused, and a later one fails as a root or as content.
    if (c.startsWith ("<?") && ! readDeclaration (c))
        return false;

    return skipBlanksAndComments (c) && readRoot (c) && skipBlanksAndComments (c) && c.atEnd();
}

//==============================================================================
// JSON

bool readHexQuad (Cursor& c, uint32_t& value)
{
    value = 0;

    for (int i = 0; i < 4; ++i)
    {
        const int digit = hexValue (c.peek());

        if (digit < 0)
            return false;

        value = value * 16 + (uint32_t) digit;
        ++c.at;
    }

    return true;
}

bool readJsonString (Cursor& c)
{
    if (! c.take ("\""))
        return false;

    const auto start = c.at;

    while (! c.atEnd())
    {
        const char ch = c.text[c.at++];

        // The length bound counts raw bytes between the quotes, with escapes counted as written.
        if (ch == '"')
            return c.at - 1 - start <= maximumValueLength;

        if ((unsigned char) ch < 0x20)
            return false;

        if (ch != '\\')
            continue;

        // At the end of the text peek gives '\0', which matches no escape letter, so a trailing
        // backslash is refused.
        const char escape = c.peek();
        ++c.at;

        if (escape == 'u')
        {
            uint32_t unit = 0;

            if (! readHexQuad (c, unit) || unit == 0 || isLowSurrogate (unit))
                return false;

            // A high surrogate counts only with its low half right after it.
            uint32_t low = 0;
            if (isHighSurrogate (unit) && ! (c.take ("\\u") && readHexQuad (c, low) && isLowSurrogate (low)))
                return false;
        }
        // JSON's escapes, and "\a", which JUCE's JSON writer uses for the bell character.
        else if (std::string_view ("\"\\/bfnrta").find (escape) == std::string_view::npos)
        {
            return false;
        }
    }

    return false;
}

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, each run of digits bounded.
bool readJsonNumber (Cursor& c)
{
    auto digits = [&c] (size_t maximum)
    {
        const auto first = c.at;
        while (isDigit (c.peek()))
            ++c.at;
        const auto count = c.at - first;
        return count > 0 && count <= maximum;
    };

    // Traces: "-0.5e+3" passes; "01", "-", "1." and "1e" fail; "-0" passes, since zero must stand
    // alone before a fraction or exponent.
    c.take ("-");

    if (c.take ("0"))
    {
        if (isDigit (c.peek()))
            return false;
    }
    else if (! digits (maximumNumberDigits))
    {
        return false;
    }

    if (c.take (".") && ! digits (maximumNumberDigits))
        return false;

    if (c.take ("e") || c.take ("E"))
    {
        if (! c.take ("+"))
            c.take ("-");

        return digits (maximumExponentDigits);
    }

    return true;
}

bool readJsonScalar (Cursor& c)
{
    if (c.peek() == '"')
        return readJsonString (c);

    // Arrays and objects are not scalars, so the inner "[" of "[[1]]" fails as an attempted
    // number.
    if (c.take ("true") || c.take ("false") || c.take ("null"))
        return true;

    return readJsonNumber (c);
}
} // namespace

namespace QBDocumentShape
{
bool isValidUtf8 (std::string_view text) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text.data());
    const size_t size = text.size();

    for (size_t i = 0; i < size;)
    {
        const unsigned char lead = bytes[i];

        // A zero byte is refused even though UTF-8 allows it, which keeps peek's end marker
        // distinct from any real character.
        if (lead == 0)
            return false;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t length = 0;
        uint32_t c = 0;
        uint32_t lowest = 0;

        // A stray continuation byte (80 to BF) or a lead byte from F8 up matches none of the
        // patterns and fails; leads F5 to F7 decode above the limit and fail further down.
        if ((lead & 0xE0) == 0xC0)      { length = 2; c = lead & 0x1Fu; lowest = 0x80; }
        else if ((lead & 0xF0) == 0xE0) { length = 3; c = lead & 0x0Fu; lowest = 0x800; }
        else if ((lead & 0xF8) == 0xF0) { length = 4; c = lead & 0x07u; lowest = 0x10000; }
        else                            return false;

        // Comparing with size - i, which is at least 1 here, avoids overflowing i + length.
        if (length > size - i)
            return false;

        for (size_t k = 1; k < length; ++k)
        {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;

            c = (c << 6) | (bytes[i + k] & 0x3Fu);
        }

        // Worked cases: C0 80 decodes to 0, below 0x80, so overlong forms fail; ED A0 80 gives
        // 0xD800, a surrogate; F4 90 80 80 gives 0x110000, above the limit.
        if (c < lowest || c > highestCodePoint || isSurrogate (c))
            return false;

        i += length;
    }

    return true;
}

bool isParameterDocument (std::string_view text) noexcept
{
    return isDocument (text, readRootElement);
}

bool isSettingsDocument (std::string_view text) noexcept
{
    return isDocument (text, readSettingsRoot);
}

bool isValueElement (std::string_view text) noexcept
{
    if (text.size() > maximumDocumentSize || ! isValidUtf8 (text))
        return false;

    Cursor c { text };
    int elementsLeft = maximumValueElements;

    c.skipBlanks();
    // Unlike a document, the single element allows no declaration, comment or trailing text around
    // it, only blanks.
    const bool element = readValueElement (c, maximumValueElementDepth, elementsLeft);
    c.skipBlanks();
    return element && c.atEnd();
}

bool isFavouritesList (std::string_view text) noexcept
{
    if (text.size() > maximumDocumentSize || ! isValidUtf8 (text))
        return false;

    Cursor c { text };
    c.skipBlanks();

    if (! c.take ("["))
        return false;

    c.skipBlanks();

    if (! c.take ("]"))
    {
        for (;;)
        {
            if (! readJsonScalar (c))
                return false;

            c.skipBlanks();

            // After each scalar only "]" or "," may follow, and a comma must be followed by
            // another scalar, so "[1,]" and "[1 2]" fail while "[]" and "[ "a", 2 ]" pass.
            if (c.take ("]"))
                break;

            if (! c.take (","))
                return false;

            c.skipBlanks();
        }
    }

    c.skipBlanks();
    return c.atEnd();
}
} // namespace QBDocumentShape
