/*
 * Finds this system's version in the manifest text. A count of brackets outside strings first
 * refuses deep nesting, then JUCE's JSON parser reads the text, and the property under the key is
 * turned into version text or refused.
 */
#include "container/update/QBManifest.h"

namespace QBManifest
{
juce::String keyForThisSystem()
{
   #if JUCE_LINUX
    return "linux";
   #elif JUCE_MAC
    return "mac";
   #elif JUCE_WINDOWS
    return "win";
   #else
    return {};
   #endif
}

int nestingDepth (const juce::String& text)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        // Inside a string a backslash skips the next character, so an escaped quote does not end
        // the string and brackets in strings are never counted.
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            deepest = juce::jmax (deepest, ++depth);
        }
        else if (c == ']' || c == '}')
        {
            // Stray closers floor at zero, so they cannot hide later nesting: "]]][[" gives 2.
            depth = juce::jmax (0, depth - 1);
        }
    }

    return deepest;
}

juce::String versionText (const juce::var& value)
{
    if (value.isString())
    {
        const auto text = value.toString();
        return text.length() <= maximumVersionLength ? text : juce::String();
    }

    if (value.isInt() || value.isInt64() || value.isDouble())
        return value.toString();

    // Booleans, arrays, objects and void give empty text.
    return {};
}

Reading read (const juce::String& text, const juce::String& key)
{
    if (nestingDepth (text) > maximumNestingDepth)
        return { Reading::Outcome::notAnObject, {} };

    const auto parsed = juce::JSON::parse (text);
    const auto* object = parsed.getDynamicObject();

    // A failed parse, an array or a scalar all arrive here without an object.
    if (object == nullptr || parsed.isArray())
        return { Reading::Outcome::notAnObject, {} };

    // NamedValueSet compares names case-sensitively.
    const auto version = versionText (object->getProperty (key));

    // A missing key, an empty or too long string and an unaccepted type all answer the same.
    if (version.isEmpty())
        return { Reading::Outcome::propertyNotFound, {} };

    return { Reading::Outcome::found, version };
}
} // namespace QBManifest
