/*
 * Checks the shape checks and readers for parameter documents, favourites lists and settings files
 * against two sets of texts: those the product, its Standalone application or JUCE writes, which
 * must pass the check and read back as JUCE reads them, and hostile or malformed ones, which must
 * fail both the check and the reader. The written texts come from a processor given awkward names,
 * from the factory presets embedded as resources, and from JUCE's own XML, JSON and properties
 * writers. Accepted cases sit at the limits that refusals cross by one: 32 attributes against 33,
 * 128 parameters against 129, 256 settings values against 257, nesting 8 deep against 9. A refused
 * settings file leaves the reader's output as it was, and a text of only blanks reads as an empty
 * success.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "container/presets/QBDocumentReader.h"
#include "container/presets/QBDocumentShape.h"
#include "container/presets/QBPresetFiles.h"
#include "container/presets/QBPresetManager.h"
#include "container/settings/QBSettingsText.h"
#include "source/PluginProcessor.h"
#include "tests/support/HostileInputs.h"

// The shape check that every outside text passes before JUCE's readers see it: it accepts every
// file the product writes, and refuses everything that is not that shape.

namespace
{
// toStdString gives the UTF-8 bytes of the text, the form the shape checks take.
std::string bytesOf (const juce::String& text) { return text.toStdString(); }

// Copies exactly getSize() bytes, so zero bytes inside the block are kept rather than ending the
// string.
std::string bytesOf (const juce::MemoryBlock& block)
{
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

// The XML text inside a state blob.
std::string textOfBlob (const juce::MemoryBlock& blob)
{
    // Bytes 4 to 7 hold the text's length as a little-endian integer and the text starts at byte
    // 8; a stored length of 300 yields bytes 8 to 307.
    const auto length = juce::ByteOrder::littleEndianInt (static_cast<const char*> (blob.getData()) + 4);
    return std::string (static_cast<const char*> (blob.getData()) + 8, length);
}

// A parameter state whose name and preset path hold every kind of character a user may type.
void giveAwkwardNames (PluginProcessor& processor)
{
    // The name mixes a double quote, an ampersand, angle brackets, an apostrophe, a tab and
    // non-ASCII characters, so every writer below has to escape or encode each of them.
    processor.getPresetName().setValue (juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \"&<live>' \xe2\x98\x95 \xf0\x9f\x8e\xb8\ttab")));
    // The path lies in the user preset folder, under a subfolder whose name holds an ampersand,
    // with non-ASCII characters in both parts.
    processor.getPresetPath().setValue (processor.getPresetManager().userPresetFolder
                                            .getChildFile (juce::CharPointer_UTF8 ("D\xc3\xbc\x62 & Co/\xe6\x97\xa5\xe6\x9c\xac.preset"))
                                            .getFullPathName());
}

// A text under test with the label printed when an expectation on it fails.
struct Document
{
    // Label shown in failure messages.
    std::string name;
    // The raw bytes handed to the checks and readers, not necessarily valid or terminated.
    std::string text;
};

// Every parameter document the product writes or ships.
std::vector<Document> productParameterDocuments()
{
    // Factory presets come first, then texts written from an awkwardly named state, then
    // hand-written edge cases.
    std::vector<Document> documents;

    // Walks every embedded resource and keeps those whose original file name ends in .preset.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String file (BinaryData::originalFilenames[i]);

        if (file.endsWith (".preset"))
        {
            // Filled by getNamedResource with the resource's byte count.
            int size = 0;
            const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
            // Built with an explicit size so the preset's bytes are taken whole.
            documents.push_back ({ "factory preset " + file.toStdString(), std::string (data, (size_t) size) });
        }
    }

    PluginProcessor processor;
    giveAwkwardNames (processor);
    // The state every written form below encodes, so each writer gets the same awkward attributes.
    const auto state = processor.saveableState().createXml();

    documents.push_back ({ "a saved preset (CR LF, wrapped attributes, UTF-8)", bytesOf (QBPresetFiles::presetFileText (*state)) });
    // The same text with every CR LF turned to LF, so both line-end styles must pass.
    documents.push_back ({ "the same with LF line ends", bytesOf (QBPresetFiles::presetFileText (*state).replace ("\r\n", "\n")) });
    // JUCE's own writer, whose output differs in form from the product's preset writer yet must
    // also pass.
    documents.push_back ({ "JUCE's own XML writer (references for every non-ASCII character)", bytesOf (state->toString()) });

    juce::MemoryBlock blob;
    // The state as the host stores it; textOfBlob then takes the XML text out of it.
    processor.getStateInformation (blob);
    documents.push_back ({ "a state blob's text (one line)", textOfBlob (blob) });

    documents.push_back ({ "a root without children", "<Parameters/>" });
    // Comments before, between and after the elements, blanks inside tags and a PARAM closed by an
    // end tag must all pass.
    documents.push_back ({ "comments, blanks and empty elements written out in full",
                           "<!-- before --><Parameters a='1' >\n<!-- between -->\t<PARAM id=\"X\" value=\"1\"></PARAM>\r\n</Parameters >\n<!-- after -->\n" });
    // Sits exactly at the limits that the refusal test crosses with 33 attributes and 129
    // parameters.
    documents.push_back ({ "32 attributes and 128 parameters",
                           "<Parameters" + [] { std::string a; for (int i = 0; i < 32; ++i) a += " a" + std::to_string (i) + "=\"\""; return a; }() + ">"
                               + testing_support::repeated ("<PARAM id=\"KNOB1\" value=\"0.5\"/>", 128) + "</Parameters>" });
    return documents;
}

std::vector<Document> productFavouritesLists()
{
    // The second key holds quotes, a backslash, a tab, a bell control character and non-ASCII
    // text, so the writers must escape each of them.
    const juce::StringArray keys { "$FACTORY/Kingpin.preset", juce::CharPointer_UTF8 ("/home/u/Caf\xc3\xa9 \"quoted\" \\ back\tslash \a bell \xf0\x9f\x8e\xb8.preset") };

    // Wrapped as a var array so juce::JSON can write the same keys in its own style.
    juce::Array<juce::var> entries;
    for (const auto& key : keys)
        entries.add (key);

    // Builds a list of decimal strings: with i at 0 it opens with "0" in quotes, and each later i
    // adds a comma and the next number, giving maximumFavourites + 1 entries in all.
    std::string many = "[";
    for (int i = 0; i < QBPresetManager::maximumFavourites + 1; ++i)
        many += (i == 0 ? "\"" : ",\"") + std::to_string (i) + "\"";
    many += "]";

    // Numbers, literals and an over-long list are all accepted: the shape check and the reader
    // judge only the syntax, not the kind or count of entries.
    return {
        { "the store's writer (CR LF, UTF-8, escapes)", bytesOf (QBPresetFiles::favouritesFileText (keys)) },
        { "an empty list", bytesOf (QBPresetFiles::favouritesFileText ({})) },
        { "JUCE's JSON writer (\\u escapes, surrogate pairs)", bytesOf (juce::JSON::toString (juce::var (entries), true)) },
        { "numbers, true, false and null among the keys", "[ \"a\", 5, -0.5e+3, true, false, null ]" },
        { "4097 entries, more than the store checks", many },
    };
}
} // namespace

//==============================================================================
TEST (DocumentShape, AcceptsEveryParameterDocumentTheProductWritesAndJuceReadsItTheSame)
{
    const auto documents = productParameterDocuments();
    EXPECT_GE (documents.size(), 28u + 4u) << "every factory preset resource is among them";

    for (const auto& [name, text] : documents)
    {
        // The text is printed whole on failure so the offending byte can be found.
        EXPECT_TRUE (QBDocumentShape::isParameterDocument (text)) << name << "\n" << text;

        // The checked reader must both accept the text and build the same tree as JUCE's parser
        // used directly on the same bytes.
        auto checked = QBDocumentReader::readParameterDocument (text.data(), text.size());
        auto direct = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
        ASSERT_NE (checked, nullptr) << name;
        ASSERT_NE (direct, nullptr) << name;
        // With false, attributes must come in the same order in both trees, not just hold the same
        // values.
        EXPECT_TRUE (checked->isEquivalentTo (direct.get(), false)) << name;
    }
}

TEST (DocumentShape, AcceptsEveryFavouritesListTheProductOrJuceWrites)
{
    for (const auto& [name, text] : productFavouritesLists())
    {
        EXPECT_TRUE (QBDocumentShape::isFavouritesList (text)) << name << "\n" << text;

        // readFavourites must return true for each written list.
        juce::StringArray keys;
        EXPECT_TRUE (QBDocumentReader::readFavourites (text.data(), text.size(), keys)) << name;
    }

    // The keys come back as they were stored, escapes and all.
    const auto text = bytesOf (QBPresetFiles::favouritesFileText ({ "$FACTORY/Kingpin.preset", "a \"b\" \\ c" }));
    juce::StringArray keys;
    ASSERT_TRUE (QBDocumentReader::readFavourites (text.data(), text.size(), keys));
    EXPECT_EQ (keys, juce::StringArray ({ "$FACTORY/Kingpin.preset", "a \"b\" \\ c" }));
}

TEST (DocumentShape, RefusesEveryOtherParameterDocument)
{
    // A known good document, used below to build the "text after the root" case.
    const std::string valid = testing_support::parameterDocument();
    // One byte past each limit, so the limit itself is what gets the text refused.
    const std::string tooLongName (QBDocumentShape::maximumNameLength + 1, 'n');
    const std::string tooLongValue (QBDocumentShape::maximumValueLength + 1, 'v');

    // Hostile texts from the test support come first, joined by the shape cases below.
    std::vector<testing_support::HostileText> refused = testing_support::hostileParameterDocuments();
    const std::vector<testing_support::HostileText> shapes {
        { "empty text", "" },
        { "only a declaration", "<?xml version=\"1.0\"?>" },
        { "a processing instruction after the declaration", "<?xml version=\"1.0\"?><?other?><Parameters/>" },
        { "a second declaration", "<?xml version=\"1.0\"?><?xml version=\"1.0\"?><Parameters/>" },
        { "a declaration after a comment", "<!-- c --><?xml version=\"1.0\"?><Parameters/>" },
        { "a byte-order mark (readers strip it first)", "\xEF\xBB\xBF<Parameters/>" },
        { "text inside the root", "<Parameters>text</Parameters>" },
        { "a reference as text inside the root", "<Parameters>&lt;</Parameters>" },
        { "text inside a parameter", "<Parameters><PARAM>1</PARAM></Parameters>" },
        { "a child that is no PARAM", "<Parameters><PARAMETER id=\"a\"/></Parameters>" },
        { "a mismatched end tag", "<Parameters></Other>" },
        { "a parameter's mismatched end tag", "<Parameters><PARAM></PARAMS></Parameters>" },
        { "no end tag", "<Parameters><PARAM/>" },
        { "two roots", "<Parameters/><Parameters/>" },
        { "text after the root", valid + "x" },
        { "attributes without a blank between them", "<Parameters a=\"1\"b=\"2\"/>" },
        { "an attribute without a value", "<Parameters a/>" },
        { "an unquoted value", "<Parameters a=1/>" },
        { "an unterminated value", "<Parameters a=\"1/>" },
        { "a '<' inside a value", "<Parameters a=\"<\"/>" },
        { "an unknown entity", "<Parameters a=\"&foo;\"/>" },
        { "a bare ampersand", "<Parameters a=\"a & b\"/>" },
        { "a reference to character zero", "<Parameters a=\"&#0;\"/>" },
        { "a reference to a surrogate", "<Parameters a=\"&#xD800;\"/>" },
        { "a reference beyond Unicode", "<Parameters a=\"&#1114112;\"/>" },
        { "a raw control character in a value", "<Parameters a=\"\x01\"/>" },
        { "a zero byte", std::string ("<Parameters a=\"\0\"/>", 19) },
        { "a comment holding \"--\"", "<!-- a -- b --><Parameters/>" },
        { "a comment ending in \"-\"", "<!-- a ---><Parameters/>" },
        { "an unterminated comment", "<Parameters/><!-- a" },
        { "33 attributes", "<Parameters" + [] { std::string a; for (int i = 0; i < 33; ++i) a += " a" + std::to_string (i) + "=\"\""; return a; }() + "/>" },
        { "129 parameters", "<Parameters>" + testing_support::repeated ("<PARAM/>", 129) + "</Parameters>" },
        { "a name longer than 64 bytes", "<Parameters " + tooLongName + "=\"\"/>" },
        { "a value longer than 16 KiB", "<Parameters a=\"" + tooLongValue + "\"/>" },
        { "more than 1 MiB", "<Parameters>" + std::string (QBDocumentShape::maximumDocumentSize, ' ') + "</Parameters>" },
        { "a non-ASCII tag name", "<Param\xC3\xA9ters/>" },
    };
    // Every entry of both lists goes through the same two checks below.
    refused.insert (refused.end(), shapes.begin(), shapes.end());

    for (const auto& [name, text] : refused)
    {
        // The byte-order-mark case is refused here and by readStateBlob, while
        // readParameterDocument accepts the same mark at the start of a preset file.
        EXPECT_FALSE (QBDocumentShape::isParameterDocument (text)) << name;
        // Each text is wrapped in a state blob, so the blob reader must refuse it too, returning
        // null.
        EXPECT_EQ (QBDocumentReader::readStateBlob (testing_support::stateBlob (text).getData(),
                                                    testing_support::stateBlob (text).getSize()), nullptr) << name;
    }
}

TEST (DocumentShape, RefusesEveryOtherFavouritesList)
{
    // As for parameter documents, support-made hostile files come first, then shape cases.
    std::vector<testing_support::HostileText> refused = testing_support::hostileFavouritesFiles();
    const std::vector<testing_support::HostileText> shapes {
        { "an object", "{\"favourites\": []}" },
        { "a string alone", "\"$FACTORY/Kingpin.preset\"" },
        { "a nested list", "[[\"a\"]]" },
        { "an object in the list", "[{}]" },
        { "a trailing comma", "[\"a\",]" },
        { "a missing comma", "[\"a\" \"b\"]" },
        { "no closing bracket", "[\"a\"" },
        { "two lists", "[][]" },
        { "a raw control character in a key", "[\"a\x01\"]" },
        { "a raw line break in a key", "[\"a\nb\"]" },
        { "an unknown escape", "[\"\\q\"]" },
        { "an escaped zero", "[\"\\u0000\"]" },
        { "an unpaired high surrogate", "[\"\\uD83D\"]" },
        { "an unpaired low surrogate", "[\"\\uDE00\"]" },
        { "a short unicode escape", "[\"\\u12\"]" },
        { "a number with a leading zero", "[01]" },
        { "a number without digits", "[-]" },
        { "a number with 16 integer digits", "[1234567890123456]" },
        { "an exponent with 4 digits", "[1e1000]" },
        { "a word that is no literal", "[nothing]" },
        { "a key longer than 16 KiB", "[\"" + std::string (QBDocumentShape::maximumValueLength + 1, 'k') + "\"]" },
    };
    // Every favourites case below is checked by both the shape check and the reader.
    refused.insert (refused.end(), shapes.begin(), shapes.end());

    for (const auto& [name, text] : refused)
    {
        EXPECT_FALSE (QBDocumentShape::isFavouritesList (text)) << name;

        juce::StringArray keys;
        // readFavourites must return false for each refused text.
        EXPECT_FALSE (QBDocumentReader::readFavourites (text.data(), text.size(), keys)) << name;
    }

    // Only blanks (an interrupted write leaves an empty file) hold no entry, and are no refusal.
    juce::StringArray keys { "stale" };
    // Three bytes of blanks: the reader returns true and empties keys, dropping the "stale" entry
    // it held.
    EXPECT_TRUE (QBDocumentReader::readFavourites (" \r\n", 3, keys));
    EXPECT_TRUE (keys.isEmpty());
}

TEST (DocumentShape, Utf8IsCheckedAsTheStandardDefinesIt)
{
    const std::pair<std::string, bool> cases[] {
        { "plain ASCII", true },
        { "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB8", true },
        { "\xF4\x8F\xBF\xBF (U+10FFFF)", true },
        { "\x80 (a continuation byte alone)", false },
        { "\xC0\xAF (overlong)", false },
        { "\xE0\x80\xAF (overlong)", false },
        { "\xED\xA0\x80 (a surrogate)", false },
        { "\xF4\x90\x80\x80 (beyond U+10FFFF)", false },
        { "\xF8\x88\x80\x80\x80 (five bytes)", false },
        { "cut short \xE2\x82", false },
        { "\xC3( (a continuation missing)", false },
        { std::string ("a zero\0byte", 11), false },
    };

    // Each label is kept in the text so a failing case prints its own description.
    for (const auto& [text, valid] : cases)
        EXPECT_EQ (QBDocumentShape::isValidUtf8 (text), valid) << text;
}

TEST (DocumentShape, ReadersTakeTheBytesTheFormatsDefine)
{
    // A stored length past the block is cut to it, and the text ends at the blob's zero byte.
    const auto document = testing_support::parameterDocument();
    // A good blob whose stored length is then rewritten to claim 5000 bytes more than the document
    // holds.
    auto blob = testing_support::stateBlob (document);
    // swapIfBigEndian leaves the value as it is on little-endian hosts and swaps it otherwise, so
    // the stored bytes are always little-endian.
    const auto longer = juce::ByteOrder::swapIfBigEndian ((juce::uint32) document.size() + 5000);
    // Writes the four length bytes at offset 4, where textOfBlob reads the length.
    blob.copyFrom (&longer, 4, sizeof (longer));
    EXPECT_NE (QBDocumentReader::readStateBlob (blob.getData(), blob.getSize()), nullptr);

    // Bytes after the zero byte (a host's own trailer) are not the document's.
    blob.append ("\x01\x02 trailer", 10);
    // The reader must still find the document, ending it at the zero byte and ignoring the
    // appended bytes.
    EXPECT_NE (QBDocumentReader::readStateBlob (blob.getData(), blob.getSize()), nullptr);

    // Preset and favourites files may start with a byte-order mark.
    const std::string preset = "\xEF\xBB\xBF" + document;
    // The mark is skipped before the shape check, which itself refuses a leading mark.
    EXPECT_NE (QBDocumentReader::readParameterDocument (preset.data(), preset.size()), nullptr);

    const std::string favourites = "\xEF\xBB\xBF[\"a\"]";
    juce::StringArray keys;
    // The favourites reader skips the mark too and reads the single key.
    EXPECT_TRUE (QBDocumentReader::readFavourites (favourites.data(), favourites.size(), keys));
    EXPECT_EQ (keys, juce::StringArray ("a"));
}

//==============================================================================
// Settings files

namespace
{
// The bytes that JUCE's own properties file writes for these values.
std::string juceWrittenSettings (const std::function<void (juce::PropertiesFile&)>& fill)
{
    // A fresh file each call, removed again when the TemporaryFile goes out of scope.
    const juce::TemporaryFile temporary (".settings");
    juce::PropertiesFile::Options options;
    // XML storage, so the result is the text form the shape check judges.
    options.storageFormat = juce::PropertiesFile::storeAsXML;

    {
        // Scoped so the PropertiesFile is destroyed before its file is read back.
        juce::PropertiesFile file (temporary.getFile(), options);
        fill (file);
        file.save();
    }

    juce::MemoryBlock data;
    // Raw bytes, so the comparison sees exactly what JUCE wrote.
    temporary.getFile().loadFileAsData (data);
    return bytesOf (data);
}

// Every settings file that the plug-in, its Standalone application or JUCE writes.
std::vector<Document> writtenSettingsFiles()
{
    PluginProcessor processor;
    giveAwkwardNames (processor);
    juce::MemoryBlock state;
    // The base64 of this blob becomes the Standalone's filterState value.
    processor.getStateInformation (state);

    // Stored below as a nested element, the case that puts an element inside a VALUE.
    juce::XmlElement deviceSetup ("DEVICESETUP");
    deviceSetup.setAttribute ("deviceType", "ALSA");
    // The device name holds quotes, angle brackets, an ampersand and non-ASCII text.
    deviceSetup.setAttribute ("audioOutputDeviceName", juce::CharPointer_UTF8 ("Caf\xc3\xa9 \"USB\" <Audio> & Co"));
    deviceSetup.setAttribute ("audioDeviceRate", 48000.0);
    deviceSetup.createNewChildElement ("MIDIINPUT")->setAttribute ("name", "Keys");

    juce::StringPairArray awkward;
    // The text that the float 0.4 widened to double prints as, matching what JUCE's writer
    // produces for the container's size ratio.
    awkward.set ("sizeRatio", "0.4000000059604645");
    awkward.set ("notification_menu_show", "1");
    // A tab, a line break, quotes, an ampersand, angle brackets and non-ASCII text, each of which
    // the writer must escape or encode.
    awkward.set ("text", juce::CharPointer_UTF8 ("tab\there, line\nbreak, \"quotes\" & <angles> \xf0\x9f\x8e\xb8"));

    return {
        { "the store's writer, awkward values included", bytesOf (QBSettingsText::fileText (awkward)) },
        { "the store's writer, nothing stored", bytesOf (QBSettingsText::fileText ({})) },
        { "JUCE's writer, the container's keys", juceWrittenSettings ([] (juce::PropertiesFile& f)
          {
              // 0.4f widened to double is 0.4000000059604645, the same text as the awkward
              // sizeRatio above.
              f.setValue ("sizeRatio", (double) 0.4f);
              f.setValue ("notification_menu_show", true);
          }) },
        { "JUCE's writer, the Standalone's keys (the device set-up as an element)", juceWrittenSettings ([&] (juce::PropertiesFile& f)
          {
              // Given an element, setValue stores it as nested XML inside the VALUE rather than as
              // a val attribute.
              f.setValue ("audioSetup", &deviceSetup);
              f.setValue ("shouldMuteInput", true);
              f.setValue ("filterState", state.toBase64Encoding());
              f.setValue ("windowX", 279);
              // A path holding "<" and "&", which the writer must escape inside the attribute.
              f.setValue ("lastStateFile", "/home/u/a<b & c.state");
          }) },
        { "comments and blanks", "<!-- a --><PROPERTIES >\r\n<!-- b --><VALUE name=\"a\" val=\"1\"></VALUE>\n"
                                 "<VALUE name=\"b\"> <!-- c --> <x y=\"1\"> <z/> </x> </VALUE></PROPERTIES>\n<!-- d -->" },
        { "256 values, one element nested 8 deep", "<PROPERTIES>" + testing_support::repeated ("<VALUE name=\"a\" val=\"1\"/>", 255)
                                                       + "<VALUE name=\"b\">" + testing_support::repeated ("<e>", 8)
                                                       + testing_support::repeated ("</e>", 8) + "</VALUE></PROPERTIES>" },
    };
}

// Writes the bytes to a temporary file and returns what a JUCE PropertiesFile loads from it.
juce::StringPairArray valuesAsJuceReadsThem (const std::string& text)
{
    const juce::TemporaryFile temporary (".settings");
    temporary.getFile().replaceWithData (text.data(), text.size());

    juce::PropertiesFile::Options options;
    // Default options; the file's content is whatever text the caller gave.
    juce::PropertiesFile file (temporary.getFile(), options);
    return file.getAllProperties();
}
} // namespace

TEST (DocumentShape, AcceptsEverySettingsFileTheProductOrJuceWritesAndReadsItAsJuceDoes)
{
    for (const auto& [name, text] : writtenSettingsFiles())
    {
        // The text is printed whole on failure so the rejected part can be found.
        EXPECT_TRUE (QBDocumentShape::isSettingsDocument (text)) << name << "\n" << text;

        // false makes key lookups case sensitive, so keys differing only in case stay apart.
        juce::StringPairArray values (false);
        ASSERT_TRUE (QBDocumentReader::readSettings (text.data(), text.size(), values)) << name;
        // The checked reader must yield the same key-value pairs as JUCE's own loader.
        EXPECT_EQ (values, valuesAsJuceReadsThem (text)) << name;
    }
}

TEST (DocumentShape, SettingsComeBackFromTheStoresWriterAsTheyWere)
{
    // Case-sensitive keys, so the comparison below also checks key case.
    juce::StringPairArray stored (false);
    stored.set ("sizeRatio", "0.6666666865348816");
    stored.set ("spaces", "  leading and trailing  ");
    stored.set ("markup", "a <b> & \"c\" 'd'");
    stored.set ("controls", "tab\tCR\rLF\n");
    stored.set ("unicode", juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb8"));
    // A value that is itself one element, which the writer may store as nested XML and must give
    // back as the same text.
    stored.set ("an element", "<DEVICESETUP deviceType=\"ALSA\"><MIDIINPUT name=\"Keys\"/></DEVICESETUP>");
    stored.set ("empty", "");

    const auto text = bytesOf (QBSettingsText::fileText (stored));
    juce::StringPairArray read (false);
    ASSERT_TRUE (QBDocumentReader::readSettings (text.data(), text.size(), read)) << text;
    // Every stored value, including leading blanks, controls and the empty string, must come back
    // unchanged.
    EXPECT_EQ (read, stored) << text;

    // A value that would read as XML without being an element is left out, so that the file stays
    // readable.
    stored.set ("looks like markup", "  <unfinished");
    const auto withUnreadable = bytesOf (QBSettingsText::fileText (stored));
    juce::StringPairArray readAgain (false);
    ASSERT_TRUE (QBDocumentReader::readSettings (withUnreadable.data(), withUnreadable.size(), readAgain));
    EXPECT_FALSE (readAgain.containsKey ("looks like markup"));
    // Only that one key is dropped; every other value still reads.
    EXPECT_EQ (readAgain.size(), stored.size() - 1);
}

TEST (DocumentShape, RefusesEveryOtherSettingsFile)
{
    using testing_support::repeated;
    using testing_support::settingsDocument;

    // Support-made hostile files, joined below by the shape and reparsed cases.
    std::vector<testing_support::HostileText> refused = testing_support::hostileSettingsFiles();
    const std::vector<testing_support::HostileText> shapes {
        { "JUCE's binary format", "PROP" + std::string ("\x01\x00\x00\x00k\0v\0", 8) },
        { "another root", "<SETTINGS/>" },
        { "the root in lower case", "<properties/>" },
        { "text inside the root", "<PROPERTIES>text</PROPERTIES>" },
        { "a child that is no VALUE", settingsDocument ("<KEY name=\"a\" val=\"1\"/>") },
        { "text inside a value", settingsDocument ("<VALUE name=\"a\">1</VALUE>") },
        { "two elements in a value", settingsDocument ("<VALUE name=\"a\"><x/><y/></VALUE>") },
        { "text inside a value's element", settingsDocument ("<VALUE name=\"a\"><x>1</x></VALUE>") },
        { "a CDATA section in a value", settingsDocument ("<VALUE name=\"a\"><![CDATA[<x/>]]></VALUE>") },
        { "a processing instruction in a value", settingsDocument ("<VALUE name=\"a\"><?x?></VALUE>") },
        { "a value's element nested 9 deep", settingsDocument ("<VALUE name=\"a\">" + repeated ("<e>", 9) + repeated ("</e>", 9) + "</VALUE>") },
        { "a value's element with 257 elements", settingsDocument ("<VALUE name=\"a\"><e>" + repeated ("<f/>", 256) + "</e></VALUE>") },
        { "257 values", settingsDocument (repeated ("<VALUE name=\"a\" val=\"1\"/>", 257)) },
        { "a value longer than 256 KiB", settingsDocument ("<VALUE name=\"a\" val=\"" + std::string (QBDocumentShape::maximumSettingValueLength + 1, 'v') + "\"/>") },
        { "a document type", "<!DOCTYPE PROPERTIES []><PROPERTIES/>" },
        { "no end tag", "<PROPERTIES><VALUE name=\"a\" val=\"1\"/>" },
        { "invalid UTF-8", settingsDocument ("<VALUE name=\"a\" val=\"\xC0\xAF\"/>") },
    };
    // The shape check alone must refuse each of these.
    for (const auto& [name, text] : shapes)
        EXPECT_FALSE (QBDocumentShape::isSettingsDocument (text)) << name;

    // Well formed, but a value reads as XML again (when JUCE writes the file, or a reader of the key
    // parses it) without being a value element.
    const std::vector<testing_support::HostileText> reparsed {
        { "an element with text", settingsDocument ("<VALUE name=\"a\" val=\"&lt;x&gt;text&lt;/x&gt;\"/>") },
        { "two elements after blanks", settingsDocument ("<VALUE name=\"a\" val=\" &#10;&lt;x/&gt;&lt;y/&gt;\"/>") },
        { "a comment before an element", settingsDocument ("<VALUE name=\"a\" val=\"&lt;!-- c --&gt;&lt;x/&gt;\"/>") },
        { "a lone \"<\"", settingsDocument ("<VALUE name=\"a\" val=\"&lt;\"/>") },
    };

    // These pass the shape check, being well formed; only readSettings refuses them.
    for (const auto& [name, text] : reparsed)
        EXPECT_TRUE (QBDocumentShape::isSettingsDocument (text)) << name;

    refused.insert (refused.end(), shapes.begin(), shapes.end());
    refused.insert (refused.end(), reparsed.begin(), reparsed.end());

    // Every refused or reparsed text goes through readSettings alone.
    for (const auto& [name, text] : refused)
    {
        juce::StringPairArray values (false);
        // A value present before the call; a refusal must leave it and add nothing.
        values.set ("kept", "1");
        EXPECT_FALSE (QBDocumentReader::readSettings (text.data(), text.size(), values)) << name;
        // Still one value: a refusal writes nothing into the output.
        EXPECT_EQ (values.size(), 1) << name;
    }

    // Only blanks hold no value, and are no refusal.
    juce::StringPairArray values (false);
    // Blanks only return true and leave no value.
    EXPECT_TRUE (QBDocumentReader::readSettings (" \r\n", 3, values));
    EXPECT_EQ (values.size(), 0);
}
