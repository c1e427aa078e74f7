#pragma once

#include <juce_core/juce_core.h>

// Reading the update manifest: a flat JSON object whose properties "win", "mac" and "linux" hold
// the latest version for that system, as a string or a number.
namespace QBManifest
{
// The manifest is one flat object; any text nested deeper than this is not the manifest, and is
// refused before the (recursive) JSON parser sees it.
inline constexpr int maximumNestingDepth = 8;

// Longer values are not a version.
inline constexpr int maximumVersionLength = 32;

// The property that holds this system's version: "linux", "mac" or "win"; empty elsewhere.
juce::String keyForThisSystem();

// The deepest nesting of arrays and objects in JSON text, counting brackets outside strings.
int nestingDepth (const juce::String& text);

// The version text of a property value: a non-empty string of at most maximumVersionLength
// characters, or a number in its decimal text. Anything else gives empty text (no answer).
juce::String versionText (const juce::var& value);

struct Reading
{
    enum class Outcome
    {
        notAnObject,
        propertyNotFound,
        found
    };

    Outcome outcome;
    juce::String version;
};

// The version under the key (compared case-sensitively), from the manifest's text.
Reading read (const juce::String& text, const juce::String& key);
} // namespace QBManifest
