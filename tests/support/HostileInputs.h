#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Texts that a careless user, a corrupted project or a fuzzer may hand the plug-in as a state
// blob, a preset file or a favourites file.
namespace testing_support
{
struct HostileText
{
    std::string name;
    std::string text;
};

inline std::string repeated (const std::string& piece, size_t count)
{
    std::string result;
    result.reserve (piece.size() * count);

    for (size_t i = 0; i < count; ++i)
        result += piece;

    return result;
}

// A parameter document as the processor writes it into a state blob, on one line.
inline std::string parameterDocument (const std::string& rootAttributes = "presetName=\"Hostile\" dspSelection=\"4\"",
                                      const std::string& children = "<PARAM id=\"KNOB1\" value=\"0.25\"/>")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters " + rootAttributes + ">" + children + "</Parameters>";
}

// The state blob form: magic, stored length, the text and a zero byte.
inline juce::MemoryBlock stateBlob (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Inputs that hang, crash or overload JUCE's XML reading or what the processor does with the
// result, each small enough to pass a plain size limit of 1 MiB.
inline std::vector<HostileText> hostileParameterDocuments()
{
    std::string manyAttributes;
    for (int i = 0; i < 100000; ++i)
        manyAttributes += " a" + std::to_string (i) + "=\"\"";

    return {
        { "a processing instruction followed by text", "<P><?" "?>T" },
        { "the same inside a parameter document", parameterDocument ("dspSelection=\"4\"", "<?" "?>T") },
        { "145,000 nested elements", "<Parameters>" + repeated ("<a>", 145000) + repeated ("</a>", 145000) + "</Parameters>" },
        { "invalid UTF-8 before the end of the text", parameterDocument ("presetName=\"\xF4\x90\x80\"") },
        { "a truncated UTF-8 sequence at the very end", parameterDocument() + "\xE2\x82" },
        { "100,000 attributes on the root", "<Parameters" + manyAttributes + "/>" },
        { "a preset path of 300,000 folders", parameterDocument ("presetPath=\"" + repeated ("/a", 300000) + ".preset\"") },
        { "a document type with entities", "<?xml version=\"1.0\"?><!DOCTYPE Parameters [<!ENTITY e \"<PARAM id='KNOB1' value='1'/>\">]>"
                                           "<Parameters dspSelection=\"4\">&e;</Parameters>" },
        { "a CDATA section", parameterDocument ("dspSelection=\"4\"", "<![CDATA[x]]>") },
        { "a parameter with children", parameterDocument ("dspSelection=\"4\"", "<PARAM id=\"KNOB1\" value=\"0.25\"><PARAM/></PARAM>") },
    };
}

// Favourites files that are no flat list of preset keys.
inline std::vector<HostileText> hostileFavouritesFiles()
{
    return {
        { "a million opening brackets", repeated ("[", 1000000) },
        { "200,000 nested objects", repeated ("{\"a\":", 200000) },
        { "a comment before the list", "// mine\n[\"$FACTORY/Kingpin.preset\"]" },
        { "a list larger than 1 MiB", "[\"" + repeated ("x", 1100000) + "\"]" },
        { "invalid UTF-8", "[\"\xC0\xAF\"]" },
    };
}
} // namespace testing_support
