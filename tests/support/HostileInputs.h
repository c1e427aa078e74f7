#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <string>
#include <vector>

// Texts that a careless user, a corrupted project or a fuzzer may hand the plug-in as a state
// blob, a preset file, a favourites file or a settings file.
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

// A settings file as JUCE's properties file writes it, with the given "VALUE" elements.
inline std::string settingsDocument (const std::string& values = "  <VALUE name=\"sizeRatio\" val=\"0.5\"/>\n")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n" + values + "</PROPERTIES>\n";
}

// JUCE's compressed binary properties file ("CPRP", then gzip of a count and zero-terminated key
// and value texts) whose one value inflates to `inflatedBytes` bytes.
inline std::string compressedSettingsFile (size_t inflatedBytes)
{
    juce::MemoryOutputStream file;
    file.writeInt ((int) juce::ByteOrder::makeInt ('C', 'P', 'R', 'P'));

    {
        juce::GZIPCompressorOutputStream zipped (file, 9);
        zipped.writeInt (1);
        zipped.write ("k", 2);

        const std::string chunk (1 << 20, 'v');
        for (size_t written = 0; written < inflatedBytes; written += chunk.size())
            zipped.write (chunk.data(), std::min (chunk.size(), inflatedBytes - written));

        zipped.writeByte (0);
    }

    return std::string (static_cast<const char*> (file.getData()), file.getDataSize());
}

// Settings files that hang, crash or overload JUCE's properties file, when it reads them or when it
// writes them back (it parses every stored value as XML again).
inline std::vector<HostileText> hostileSettingsFiles()
{
    static const std::string compressed = compressedSettingsFile ((size_t) 256 << 20);

    std::string manyKeys;
    for (int i = 0; i < 100000; ++i)
        manyKeys += "  <VALUE name=\"key" + std::to_string (i) + "\" val=\"1\"/>\n";

    return {
        { "a processing instruction followed by text", "<PROPERTIES><?" "?>T" },
        { "the same after a normal file", settingsDocument() + "<?" "?>x" },
        { "50,000 nested elements", settingsDocument (repeated ("<a>", 50000) + repeated ("</a>", 50000)) },
        { "a value holding the hang text, escaped", settingsDocument ("  <VALUE name=\"x\" val=\"&lt;PROPERTIES&gt;&lt;?" "?&gt;T\"/>\n") },
        { "a value holding 50,000 nested elements, escaped",
          settingsDocument ("  <VALUE name=\"x\" val=\"" + repeated ("&lt;a&gt;", 50000) + repeated ("&lt;/a&gt;", 50000) + "\"/>\n") },
        { "a compressed file that inflates to 256 MB", compressed },
        { "100,000 keys", settingsDocument (manyKeys) },
    };
}
} // namespace testing_support
