/*
 * Checks the preset store end to end: the exact bytes of preset and favourites files, listing of
 * the user folder, loading, saving, favourites, copies of the manager and the factory menu. Most
 * tests run in the PresetStore fixture. SetUp gives each test a fresh temporary location and swaps
 * QBPresetManager::reportFailure for a lambda that collects reports, and TearDown puts the
 * reporter back before deleting that location. Factory stores are filled by fillFixtureFactory
 * after a manager is built. ScopedFileSizeLimit makes writes fail for the length of a block, and
 * two tests run several threads or child processes against the same folders and favourites file.
 */
#include <gtest/gtest.h>

#include "container/presets/QBPresetFiles.h"
#include "container/presets/QBPresetManager.h"
#include "source/PluginProcessor.h"
#include "tests/support/MenuDescription.h"
#include "tests/support/UserFiles.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
using testing_support::describeMenu;

using Values = std::array<const char*, 7>;   // BYPASS, KNOB1, KNOB2, KNOB3, KNOB4, SWITCH, WHEEL

// presetText pairs values[i] with parameterOrder[i] by index, and the load checks loop over
// std::size of this array, so it must keep the same length and order as Values.
const char* const parameterOrder[] = { "BYPASS", "KNOB1", "KNOB2", "KNOB3", "KNOB4", "SWITCH", "WHEEL" };

// A preset text as the factory catalogue holds it: the user preset layout with line feeds.
juce::String presetText (const juce::String& name, int card, const juce::String& version, const Values& values)
{
    // The layout is an XML declaration and a blank line, then the root's attributes split over two
    // lines with a 12-space indent, then one PARAM line per value; the save tests expect the same
    // layout with CRLF line ends.
    juce::String text;
    // The card is written as dspSelection and the version as given, so a test can check whether a
    // save keeps or replaces them.
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n"
         << "<Parameters presetName=\"" << name << "\" companyName=\"Quillbird\" pluginName=\"QBNimbra\"\n"
         << "            version=\"" << version << "\" dspSelection=\"" << card << "\">\n";

    // values.size() is 7, the same count as parameterOrder, so the index never runs past either
    // array.
    for (size_t i = 0; i < values.size(); ++i)
        text << "  <PARAM id=\"" << parameterOrder[i] << "\" value=\"" << values[i] << "\"/>\n";

    // operator<< returns the string itself, so the finished text is returned as a copy.
    return text << "</Parameters>\n";
}

// These strings go into the fixture preset named Kingpin. They match kingpinParameterLines line
// for line and the float arrays the load tests expect.
const Values kingpinValues { "0.0", "0.2979806065559387", "0.3659031093120575", "0.8170732259750366",
                             "0.5597959160804749", "1.0", "0.0" };

// Kingpin's children as a saved file holds them.
const std::string kingpinParameterLines =
    "  <PARAM id=\"BYPASS\" value=\"0.0\"/>\r\n"
    "  <PARAM id=\"KNOB1\" value=\"0.2979806065559387\"/>\r\n"
    "  <PARAM id=\"KNOB2\" value=\"0.3659031093120575\"/>\r\n"
    "  <PARAM id=\"KNOB3\" value=\"0.8170732259750366\"/>\r\n"
    "  <PARAM id=\"KNOB4\" value=\"0.5597959160804749\"/>\r\n"
    "  <PARAM id=\"SWITCH\" value=\"1.0\"/>\r\n"
    "  <PARAM id=\"WHEEL\" value=\"0.0\"/>\r\n";

// Every fixture preset except Kingpin, and most user files the tests write, carry these values;
// the tests only need them as valid content.
const Values defaultValues { "0.0", "0.5858585834503174", "0.0", "0.5", "0.5", "0.0", "0.4274558126926422" };

// card is written into the text as dspSelection, and loading it sets the processor's DSP
// selection.
struct FixturePreset { const char* name; int card; };

// The order fixes the factory indices: 0 is Default, 9 is Kingpin and 14 is "Speed Wheel " with
// its trailing blank, all used by loadFactoryPreset calls below. The real-catalogue test compares
// names against this list exactly, so spelling and blanks must stay as they are.
const FixturePreset fixturePresets[] = {
    { "Default", 1 }, { "100 degrees", 4 }, { "Chemtrails", 2 }, { "Computer pocket", 2 }, { "Desert Mic", 4 },
    { "Digital Nebula", 2 }, { "Event Horizon", 2 }, { "Fear the Peacock", 5 }, { "Grand Canyon", 4 },
    { "Kingpin", 3 }, { "Murph", 2 }, { "Pseudo tape", 3 }, { "Spaghettification", 2 },
    { "Special Relativity", 2 }, { "Speed Wheel ", 3 }, { "Synth groove", 1 }, { "Tack Piano", 5 },
    { "Unnexpected Flanger", 2 }, { "Nimbra Notches", 1 }, { "Bass Gentle Width", 5 },
    { "Gtr around the fire", 4 }, { "Juno Dance", 3 }, { "Endtroducing", 1 }, { "Future Days", 5 },
    { "One Size Fits All", 2 }, { "Stratosfear", 3 }, { "Watcher of the Skies", 4 }
};

// Equals the number of entries in fixturePresets, so 27 is the first index outside the list.
constexpr int numFactoryPresets = 27;

// Fills a factory store as the processor base does, with stand-in texts for the 27 presets.
void fillFixtureFactory (QBFactoryPresets& factory)
{
    // Both lists are cleared so that refilling a store, such as the processor's own in the menu
    // test, replaces its texts instead of appending to them.
    factory.xml.clear();
    factory.names.clear();

    // Each text carries version "0.1.3". The Kingpin save test expects that value to survive a
    // load and save instead of NIMBRA_VERSION.
    for (const auto& preset : fixturePresets)
        factory.xml.add (presetText (preset.name, preset.card, "0.1.3",
                                     juce::String (preset.name) == "Kingpin" ? kingpinValues : defaultValues));

    // Names come from the store's own getFactoryPresetName, read from each text after all texts
    // are added, so names[i] always belongs to xml[i].
    for (int i = 0; i < factory.xml.size(); ++i)
        factory.names.add (factory.getFactoryPresetName (i));
}

// Writes text as raw UTF-8 bytes, creating missing parent folders first so that nested names like
// "Drums/Kick.preset" can be written directly.
void writeBytes (const juce::File& file, const juce::String& text)
{
    // createDirectory makes the whole missing chain, so deep paths need no separate setup.
    file.getParentDirectory().createDirectory();

    // replaceWithData deletes the file for empty data.
    if (text.isEmpty())
        ASSERT_TRUE (file.deleteFile() && file.create().wasOk());
    else
        ASSERT_TRUE (file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

// Returns the file's bytes for exact comparison. A missing or unreadable file leaves the block
// empty and so gives an empty string.
std::string readBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    // The texts compared here are UTF-8, so the trip through juce::String and back keeps their
    // bytes.
    return data.toString().toStdString();
}

// Makes every write of this process beyond a few bytes fail, as a full disk would.
struct ScopedFileSizeLimit
{
    // The soft limit is lowered to the given byte count. For example, with 64 no write may take a
    // file beyond 64 bytes, which is too small for any preset text.
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        // SIGXFSZ is ignored first, so a write beyond the limit fails with an error instead of
        // ending the test process with the signal's default action.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        // Copying the current limits keeps rlim_max, so only the soft limit drops, which a process
        // may do without privilege.
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    // The limit is lifted before the old handler returns, so no write can raise SIGXFSZ while its
    // previous action is back in place.
    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    // Limits as they were before construction, restored by the destructor.
    rlimit previous {};
    // Handler that std::signal returned, restored by the destructor.
    void (*previousHandler) (int) = nullptr;
};

// One captured call of QBPresetManager::reportFailure, in call order within reports.
struct Report
{
    juce::String title, message;
};

// A processor for the parameter state, a temporary container location per test, and the
// failure reports captured instead of shown.
class PresetStore : public ::testing::Test
{
protected:
    // A Uuid-named folder keeps tests from seeing each other's files. The reporter swap sends
    // every failure into reports instead of showing it.
    void SetUp() override
    {
        location = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("nimbra-preset-store-" + juce::Uuid().toString());
        // ASSERT in SetUp stops the test when the location cannot be made, so no test runs against
        // a missing folder.
        ASSERT_TRUE (location.createDirectory().wasOk());

        previousReporter = QBPresetManager::reportFailure;
        // The lambda captures this, so it must not outlive the fixture; TearDown restores the
        // previous reporter for that reason.
        QBPresetManager::reportFailure = [this] (const juce::String& title, const juce::String& message)
        {
            reports.push_back ({ title, message });
        };
    }

    void TearDown() override
    {
        // The reporter is restored before anything else, since the lambda it replaces refers to
        // this fixture.
        QBPresetManager::reportFailure = previousReporter;
        location.deleteRecursively();
    }

    // Passing processor.getPresetPath() makes the manager share the processor's path Value, so
    // checks on the processor see its loads and saves. Passing presetPath keeps the manager
    // detached. withFactory false leaves the factory empty, as it is while the processor's own
    // manager is built.
    std::unique_ptr<QBPresetManager> makeManager (juce::Value& path, bool withFactory = true)
    {
        // Construction already creates the user folder, lists it and reads the favourites file, as
        // later tests check, so any file a test needs at construction must be written before this
        // call.
        auto manager = std::make_unique<QBPresetManager> (processor.getParameterState(), path, location);

        // The fill comes after construction, so the construction-time listing numbers user items
        // from 1. Tests that need user ids after the 27 factory ids call refreshPresets again.
        if (withFactory)
            fillFixtureFactory (manager->factory);

        return manager;
    }

    // Both paths are derived from location by the shared test helpers, the same way for every
    // manager built here.
    juce::File userFolder() const { return testing_support::userPresetFolder (location); }
    juce::File favouritesFile() const { return testing_support::favouritesFile (location); }

    // Returns the parameter's normalised value, which is what the preset files store.
    float valueOf (const char* id) { return processor.getParameterState().getParameter (id)->getValue(); }
    void setValue (const char* id, float value) { processor.getParameterState().getParameter (id)->setValueNotifyingHost (value); }
    // Reads the name the processor would store, which can differ from the manager's presetName
    // value.
    juce::String stateName() { return processor.saveableState().getProperty ("presetName").toString(); }

    // Tests compare the whole message, quotes and full path included, so any change in the
    // manager's wording must be made here as well.
    static juce::String loadFailure (const juce::File& file)
    {
        return "Unable to load the following preset: \"" + file.getFullPathName()
             + "\" - please make sure the preset file exists on your disk.";
    }

    // Same rule as loadFailure: the exact text with the target's full path in quotes.
    static juce::String saveFailure (const juce::File& file)
    {
        return "Unable to save the following preset: \"" + file.getFullPathName()
             + "\" - please make sure the specified location is valid.";
    }

    // ASSERT_EQ only returns from this helper, so the calling test continues; the message checks
    // are skipped when the count is wrong.
    void expectSingleReport (const juce::String& title, const juce::String& message)
    {
        ASSERT_EQ (reports.size(), 1u);
        EXPECT_EQ (reports[0].title, title);
        EXPECT_EQ (reports[0].message, message);
    }

    // GoogleTest builds a new fixture for each test, so every test starts from a fresh processor
    // state.
    PluginProcessor processor;
    // A Value shared with nothing, for managers whose path must not touch the processor.
    juce::Value presetPath;
    juce::File location;
    std::vector<Report> reports;
    // Holds the reporter found at SetUp until TearDown puts it back.
    QBPresetManager::FailureReporter previousReporter;
};

// Walks the menu with submenus included and checks only leaf items, returning false at the first
// disabled or ticked one. An empty menu gives true.
bool allItemsEnabledAndUnticked (const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().subMenu == nullptr && (! it.getItem().isEnabled || it.getItem().isTicked))
            return false;

    return true;
}
} // namespace

//==============================================================================
// File formats

TEST (PresetFileFormat, MatchesJuceWriterForPlainTextAndWritesUtf8Otherwise)
{
    // JUCE 7's own writer gives the layout for plain text; the store's writer must agree byte for byte.
    const char* const plainDocuments[] = {
        "<Parameters/>",
        "<Parameters presetName=\"A\"><PARAM id=\"X\" value=\"0.5\"/></Parameters>",
        "<Parameters a=\"0123456789012345678901234567890123456789\" b=\"0123456789012345678\" c=\"1\" "
        "d=\"0123456789012345678901234567890123456789012345678901234567890\" e=\"2\" f=\"3\"><PARAM id=\"Y\"/></Parameters>",
        "<Outer x=\"1\"><Inner y=\"2\"><Leaf z=\"3\"/></Inner><Text>hello</Text></Outer>",
    };

    // Each document is parsed and written both ways. The third has long runs of attributes so that
    // attribute wrapping is compared as well.
    for (const auto* document : plainDocuments)
    {
        const auto xml = juce::parseXML (document);
        // ASSERT_NE ends the test on a parse failure, and streaming the document names the input
        // that failed.
        ASSERT_NE (xml, nullptr) << document;
        EXPECT_EQ (QBPresetFiles::presetFileText (*xml), xml->toString()) << document;
    }

    juce::XmlElement root ("Parameters");
    // CharPointer_UTF8 reads the bytes as UTF-8; the value mixes a non-ASCII letter with
    // characters that must be escaped and a tab.
    root.setAttribute ("presetName", juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 <\"&>\t")));
    // In the expected text the é stays as raw UTF-8 bytes, while < " & > become named entities,
    // the tab becomes &#9; and lines end in CRLF.
    EXPECT_EQ (QBPresetFiles::presetFileText (root).toStdString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
               "<Parameters presetName=\"Caf\xc3\xa9 &lt;&quot;&amp;&gt;&#9;\"/>\r\n");
}

TEST (PresetFileFormat, FavouritesAreMultiLineJsonWithCrLf)
{
    // An empty list is written as "[]" on one line. Any other list puts one key per line with a
    // two-space indent and CRLF, commas after all but the last key, and no line end after the
    // closing bracket.
    EXPECT_EQ (QBPresetFiles::favouritesFileText ({}), "[]");
    EXPECT_EQ (QBPresetFiles::favouritesFileText ({ "$FACTORY/Kingpin.preset" }).toStdString(),
               "[\r\n  \"$FACTORY/Kingpin.preset\"\r\n]");

    const juce::StringArray keys { "/a/\"q\"\\b.preset", juce::String (juce::CharPointer_UTF8 ("/\xc3\xa9\n.preset")) };
    EXPECT_EQ (QBPresetFiles::favouritesFileText (keys).toStdString(),
               "[\r\n  \"/a/\\\"q\\\"\\\\b.preset\",\r\n  \"/\xc3\xa9\\n.preset\"\r\n]");

    // What it writes reads back as the same list.
    const auto parsed = juce::JSON::parse (QBPresetFiles::favouritesFileText (keys));
    // The written text must parse back to an array holding the same two keys.
    ASSERT_TRUE (parsed.isArray());
    EXPECT_EQ (parsed[0].toString(), keys[0]);
    EXPECT_EQ (parsed[1].toString(), keys[1]);
}

TEST_F (PresetStore, StartUpStateIsSavedByteForByte)
{
    // With a fresh processor the saved file holds the start-up state: the name comes from the file
    // name without its extension, and the card is 1.
    auto manager = makeManager (processor.getPresetPath());
    const auto file = userFolder().getChildFile ("Start.preset");

    // The target does not exist yet, and its folder exists because the manager's construction made
    // it.
    manager->savePresetAs (file);

    EXPECT_TRUE (reports.empty());
    EXPECT_EQ (readBytes (file),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<Parameters presetName=\"Start\" companyName=\"Quillbird\" pluginName=\"QBNimbra\"\r\n"
               "            version=\"" NIMBRA_VERSION "\" dspSelection=\"1\">\r\n"
               "  <PARAM id=\"BYPASS\" value=\"0.0\"/>\r\n"
               "  <PARAM id=\"KNOB1\" value=\"0.5858585834503174\"/>\r\n"
               "  <PARAM id=\"KNOB2\" value=\"0.0\"/>\r\n"
               "  <PARAM id=\"KNOB3\" value=\"0.5\"/>\r\n"
               "  <PARAM id=\"KNOB4\" value=\"0.5\"/>\r\n"
               "  <PARAM id=\"SWITCH\" value=\"0.0\"/>\r\n"
               "  <PARAM id=\"WHEEL\" value=\"0.4258818924427032\"/>\r\n"
               "</Parameters>\r\n");
    // After a save-as, the shared path Value names the new file, so later savePreset calls write
    // to it.
    EXPECT_EQ (processor.getPresetPath().toString(), file.getFullPathName());
}

TEST_F (PresetStore, LoadedFactoryPresetIsSavedByteForByte)
{
    auto manager = makeManager (processor.getPresetPath());
    // Index 9 is Kingpin in the fixture order, card 3.
    manager->loadFactoryPreset (9);

    const auto file = userFolder().getChildFile ("Kingpin.preset");
    // The expected text keeps the factory text's version "0.1.3" and card 3, not NIMBRA_VERSION,
    // and values in exactly the strings of kingpinValues.
    manager->savePresetAs (file);

    EXPECT_EQ (readBytes (file),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<Parameters presetName=\"Kingpin\" companyName=\"Quillbird\" pluginName=\"QBNimbra\"\r\n"
               "            version=\"0.1.3\" dspSelection=\"3\">\r\n"
               + kingpinParameterLines +
               "</Parameters>\r\n");

    // Only the target is left in the folder: the temporary was renamed over it.
    EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

//==============================================================================
// The user folder

TEST_F (PresetStore, FirstStartCreatesTheUserFolderAndNoFavouritesFile)
{
    // No factory is filled here, so the checks only see what construction itself does: a new empty
    // folder, empty lists, no favourites file and no reports.
    auto manager = makeManager (presetPath, false);

    EXPECT_TRUE (userFolder().isDirectory());
    EXPECT_EQ (manager->userPresetFolder, userFolder());
    EXPECT_EQ (manager->userMenu.getNumItems(), 0);
    EXPECT_TRUE (manager->userFiles.isEmpty());
    EXPECT_FALSE (favouritesFile().exists());
    EXPECT_TRUE (reports.empty());
}

// A regular file takes the place of the location, so the folder Presets/User beneath it cannot be
// made. The manager must report that once and still finish construction with an empty menu.
TEST_F (PresetStore, UncreatableUserFolderIsReportedAndConstructionGoesOn)
{
    const auto blocker = location.getChildFile ("blocker");
    writeBytes (blocker, "a file where a folder should be");

    // Built directly, without makeManager, since the fixture's location is not the one under test.
    QBPresetManager manager (processor.getParameterState(), presetPath, blocker);

    expectSingleReport ("Unable to create preset directory",
                        "Unable to create preset directory in the following location: \""
                            + blocker.getChildFile ("Presets/User").getFullPathName()
                            + "\" - please make sure the specified location is valid.");
    // The report's path shows that the user folder sits at Presets/User under the given location.
    EXPECT_EQ (manager.userMenu.getNumItems(), 0);
}

TEST_F (PresetStore, ListsPresetsInPathOrderWithSubmenusAndIdsAfterTheFactory)
{
    const auto preset = presetText ("x", 1, NIMBRA_VERSION, defaultValues);

    // The files mix an upper-case extension, a text file and temporary files at two depths. Only
    // lower-case .preset files are expected in the listing; the rest must be skipped.
    for (const auto* name : { "b.preset", "A.preset", "c/d.preset", "Drums/Kick.preset", "Bright.PRESET",
                              "notes.txt", ".qbtmp-1234.tmp", "Drums/.qbtmp-99.tmp" })
        writeBytes (userFolder().getChildFile (name), preset);

    // An empty folder, which must still appear as an empty submenu.
    userFolder().getChildFile ("e").createDirectory();

    auto manager = makeManager (presetPath);
    // Called again after the factory fill, so user ids continue after the 27 factory ids, from 28.
    const int next = manager->refreshPresets (manager->userPresetFolder, manager->userMenu, 0);

    // Entries come in case-insensitive path order: A, b, c/, Drums/, e/.
    EXPECT_EQ (describeMenu (manager->userMenu), "28:A, 29:b, c[30:d], Drums[31:Kick], e[]");
    EXPECT_TRUE (allItemsEnabledAndUnticked (manager->userMenu));
    // The test expects 5 back for this tree, which has two presets and three folders at its top
    // level.
    EXPECT_EQ (next, 5);

    const juce::Array<juce::File> expectedFiles { userFolder().getChildFile ("A.preset"), userFolder().getChildFile ("b.preset"),
                                                  userFolder().getChildFile ("c/d.preset"), userFolder().getChildFile ("Drums/Kick.preset") };
    // userFiles holds only the four presets, in id order, so id 28 pairs with userFiles[0].
    EXPECT_EQ (manager->userFiles, expectedFiles);
}

TEST_F (PresetStore, FirstListingAtConstructionNumbersFromOne)
{
    writeBytes (userFolder().getChildFile ("Only.preset"), presetText ("Only", 1, NIMBRA_VERSION, defaultValues));

    // Without a factory, the listing made during construction starts its ids at 1.
    auto manager = makeManager (presetPath, false);

    EXPECT_EQ (describeMenu (manager->userMenu), "1:Only");
}

TEST_F (PresetStore, ListingNeverWritesAndSavingNamesThePresetAfterItsFile)
{
    // Old.preset renamed to New.preset outside the plug-in, and a root without attributes.
    const auto renamed = userFolder().getChildFile ("New.preset");
    // The stored name "Old" no longer matches the file name, so the listing must show "New" from
    // the file name.
    const auto renamedText = presetText ("Old", 2, NIMBRA_VERSION, kingpinValues);
    writeBytes (renamed, renamedText);

    const auto bare = userFolder().getChildFile ("Bare.preset");
    // A root without attributes must still be listed, by its file name, and left unchanged.
    const juce::String bareText ("<Parameters><PARAM id=\"KNOB1\" value=\"0.25\"/></Parameters>");
    writeBytes (bare, bareText);

    auto manager = makeManager (processor.getPresetPath());
    manager->refreshPresets (manager->userPresetFolder, manager->userMenu, 0);

    EXPECT_EQ (describeMenu (manager->userMenu), "28:Bare, 29:New");
    // Listing reads files but must leave both byte for byte as they were.
    EXPECT_EQ (readBytes (renamed), renamedText.toStdString());
    EXPECT_EQ (readBytes (bare), bareText.toStdString());

    // Saving writes the file's name into the stored name, whatever name the state carried.
    manager->loadPreset (renamed);
    // A stale name in the processor's name Value must not reach the file; savePreset writes the
    // file's own name instead.
    processor.getPresetName().setValue ("Stale");
    manager->savePreset();

    // The card 2 and the Kingpin values loaded from the file come back out; the name becomes New.
    EXPECT_EQ (readBytes (renamed),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
               "<Parameters presetName=\"New\" companyName=\"Quillbird\" pluginName=\"QBNimbra\"\r\n"
               "            version=\"" NIMBRA_VERSION "\" dspSelection=\"2\">\r\n"
               + kingpinParameterLines +
               "</Parameters>\r\n");
    EXPECT_EQ (readBytes (bare), bareText.toStdString());
}

TEST_F (PresetStore, RefreshLeavesUnreadableAndForeignFilesAsTheyAre)
{
    // Truncated XML, with the document ending inside a PARAM tag.
    const juce::String corrupt ("<Parameters presetName=\"x\"><PARAM");
    const juce::String foreign ("<Other presetName=\"x\"/>");
    juce::String huge ("<Parameters presetName=\"x\"><!--");
    // 300000 repeats of "pad " make about 1.2 MB inside a comment; Huge.preset appears in the
    // listing but is refused by loadPreset, as the refused-load test checks.
    huge << juce::String::repeatedString ("pad ", 300000) << "--></Parameters>";

    writeBytes (userFolder().getChildFile ("Corrupt.preset"), corrupt);
    writeBytes (userFolder().getChildFile ("Foreign.preset"), foreign);
    writeBytes (userFolder().getChildFile ("Huge.preset"), huge);

    auto manager = makeManager (presetPath);
    manager->refreshPresets (manager->userPresetFolder, manager->userMenu, 0);

    // All three are listed by file name even though none can be read as a preset.
    EXPECT_EQ (describeMenu (manager->userMenu), "28:Corrupt, 29:Foreign, 30:Huge");
    EXPECT_EQ (readBytes (userFolder().getChildFile ("Corrupt.preset")), corrupt.toStdString());
    EXPECT_EQ (readBytes (userFolder().getChildFile ("Foreign.preset")), foreign.toStdString());
    EXPECT_EQ (readBytes (userFolder().getChildFile ("Huge.preset")), huge.toStdString());
}

TEST_F (PresetStore, ListingSurvivesLinkLoopsAndStopsAtSixteenLevels)
{
    const auto preset = presetText ("x", 1, NIMBRA_VERSION, defaultValues);
    writeBytes (userFolder().getChildFile ("Loop/In.preset"), preset);
    // symlink returns 0 on success. Loop/Back points back at the user folder, making a cycle that
    // the listing must not follow.
    ASSERT_EQ (symlink (userFolder().getFullPathName().toRawUTF8(),
                        userFolder().getChildFile ("Loop/Back").getFullPathName().toRawUTF8()), 0);

    // Twenty nested folders, a preset in each.
    auto folder = userFolder().getChildFile ("Deep");

    // The folder moves one level down after each write, so Deep holds P1, Deep/D holds P2, and P20
    // sits 20 folders below the user folder.
    for (int level = 1; level <= 20; ++level)
    {
        writeBytes (folder.getChildFile ("P" + juce::String (level) + ".preset"), preset);
        folder = folder.getChildFile ("D");
    }

    // A linked preset is listed but never rewritten through its link.
    const auto outside = location.getChildFile ("Outside.preset");
    writeBytes (outside, preset);
    // Linked.preset sits in the user folder but points at a file outside it.
    ASSERT_EQ (symlink (outside.getFullPathName().toRawUTF8(),
                        userFolder().getChildFile ("Linked.preset").getFullPathName().toRawUTF8()), 0);

    auto manager = makeManager (presetPath);

    // Deep (level 1) to level 16 are listed; the loop back to the user folder is not followed.
    EXPECT_EQ (manager->userFiles.size(), 1 + 16 + 1);
    EXPECT_TRUE (manager->userFiles.contains (userFolder().getChildFile ("Loop/In.preset")));
    EXPECT_TRUE (manager->userFiles.contains (userFolder().getChildFile ("Linked.preset")));
    EXPECT_TRUE (userFolder().getChildFile ("Linked.preset").isSymbolicLink());
    // Listing must leave the link in place and the file it points at unchanged.
    EXPECT_EQ (readBytes (outside), preset.toStdString());
}

//==============================================================================
// Loading

TEST_F (PresetStore, LoadingFactoryPresetSetsKeyCardAndAllValues)
{
    auto manager = makeManager (processor.getPresetPath());
    // BYPASS is set to 1 first, so the check that it reads 0 shows that the load overwrote it.
    setValue ("BYPASS", 1.0f);

    manager->loadFactoryPreset (9);

    // Factory presets are keyed as "$FACTORY/" followed by the name and ".preset".
    EXPECT_EQ (processor.getPresetPath().toString(), "$FACTORY/Kingpin.preset");
    EXPECT_EQ (manager->presetName.toString(), "Kingpin");
    EXPECT_EQ (processor.getDSPSelection(), 3);

    // These are kingpinValues as floats, in parameterOrder order.
    const float expected[] = { 0.0f, 0.2979806065559387f, 0.3659031093120575f, 0.8170732259750366f,
                               0.5597959160804749f, 1.0f, 0.0f };

    for (size_t i = 0; i < std::size (parameterOrder); ++i)
        EXPECT_FLOAT_EQ (valueOf (parameterOrder[i]), expected[i]) << parameterOrder[i];

    // The key of a name with a trailing blank keeps the blank.
    manager->loadFactoryPreset (14);
    EXPECT_EQ (processor.getPresetPath().toString(), "$FACTORY/Speed Wheel .preset");

    // An index outside the list changes nothing.
    manager->loadFactoryPreset (27);
    EXPECT_EQ (processor.getPresetPath().toString(), "$FACTORY/Speed Wheel .preset");
}

TEST_F (PresetStore, LoadingUserPresetAppliesItAndNamesItAfterTheFile)
{
    auto manager = makeManager (processor.getPresetPath());
    const auto file = userFolder().getChildFile ("Mine.preset");
    // The stored name "Something else" must lose to the file name, and card 5 must still be
    // applied.
    writeBytes (file, presetText ("Something else", 5, NIMBRA_VERSION, kingpinValues));

    manager->loadPreset (file);

    EXPECT_TRUE (reports.empty());
    EXPECT_EQ (processor.getPresetPath().toString(), file.getFullPathName());
    EXPECT_EQ (stateName(), "Mine");
    EXPECT_EQ (processor.getDSPSelection(), 5);
    EXPECT_FLOAT_EQ (valueOf ("KNOB3"), 0.8170732259750366f);
}

TEST_F (PresetStore, PresetWithoutCardInsertsNoneAndMissingParametersKeepTheirValues)
{
    auto manager = makeManager (processor.getPresetPath());
    // Both values are set before the load, which names neither of them.
    setValue ("KNOB2", 0.25f);
    setValue ("WHEEL", 0.75f);

    const auto file = userFolder().getChildFile ("Partial.preset");
    // No dspSelection attribute and only KNOB1: the test expects DSP selection 0 and the other
    // parameters unchanged.
    writeBytes (file, "<Parameters presetName=\"Partial\"><PARAM id=\"KNOB1\" value=\"0.125\"/></Parameters>");
    manager->loadPreset (file);

    EXPECT_EQ (processor.getDSPSelection(), 0);
    EXPECT_FLOAT_EQ (valueOf ("KNOB1"), 0.125f);
    EXPECT_FLOAT_EQ (valueOf ("KNOB2"), 0.25f);
    EXPECT_FLOAT_EQ (valueOf ("WHEEL"), 0.75f);

    // The kept values are part of the state, so saving writes them.
    const auto saved = processor.getParameterState().copyState();
    // The state tree keeps one child per parameter with id and value properties, so the kept
    // values are stored as the strings "0.25" and "0.75".
    EXPECT_EQ (saved.getChildWithProperty ("id", "KNOB2").getProperty ("value").toString(), "0.25");
    EXPECT_EQ (saved.getChildWithProperty ("id", "WHEEL").getProperty ("value").toString(), "0.75");
}

TEST_F (PresetStore, LoadedValuesAreClampedAndNonFiniteOnesNotApplied)
{
    auto manager = makeManager (processor.getPresetPath());
    const auto file = userFolder().getChildFile ("Wild.preset");
    // 1.7 and -3 lie outside 0 to 1, "nan" is not a number and "-inf" is not finite.
    writeBytes (file, "<Parameters presetName=\"Wild\" dspSelection=\"1\">"
                      "<PARAM id=\"KNOB1\" value=\"1.7\"/><PARAM id=\"KNOB2\" value=\"-3\"/>"
                      "<PARAM id=\"KNOB3\" value=\"nan\"/><PARAM id=\"KNOB4\" value=\"-inf\"/></Parameters>");

    auto& state = processor.getParameterState();
    // KNOB3 and KNOB4 get known values before the load, so a skipped value can be told from an
    // applied one.
    state.getParameter ("KNOB3")->setValueNotifyingHost (0.33f);
    state.getParameter ("KNOB4")->setValueNotifyingHost (0.44f);

    manager->loadPreset (file);

    // Out-of-range values are clamped; values that are not numbers are skipped.
    EXPECT_FLOAT_EQ (valueOf ("KNOB1"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf ("KNOB2"), 0.0f);
    EXPECT_NEAR (valueOf ("KNOB3"), 0.33f, 1.0e-6f);
    EXPECT_NEAR (valueOf ("KNOB4"), 0.44f, 1.0e-6f);
}

TEST_F (PresetStore, RefusedLoadsAreReportedAndLeaveTheStateUntouched)
{
    auto manager = makeManager (processor.getPresetPath());
    // Loading Kingpin first gives a known state, path and name for every refused load to leave
    // alone.
    manager->loadFactoryPreset (9);
    const auto before = processor.getParameterState().copyState().toXmlString();

    juce::String huge ("<Parameters presetName=\"x\"><!--");
    huge << juce::String::repeatedString ("pad ", 300000) << "--></Parameters>";

    // makeFolder creates a directory with the preset's name. An empty content with no folder
    // writes nothing, since writeBytes would create a zero-length file, so Missing.preset really
    // is absent.
    struct Case { const char* name; juce::String content; bool makeFolder; };
    const Case cases[] = {
        { "Missing.preset", {}, false },
        { "Folder.preset", {}, true },
        { "Corrupt.preset", "<Parameters presetName=\"Corrupt\"><PARAM id=", false },
        { "WrongRoot.preset", "<Preset presetName=\"WrongRoot\"><PARAM id=\"KNOB1\" value=\"1.0\"/></Preset>", false },
        { "Huge.preset", huge, false },
    };

    for (const auto& c : cases)
    {
        // expectSingleReport counts every report, so the list is emptied before each case.
        reports.clear();
        const auto file = userFolder().getChildFile (c.name);

        if (c.makeFolder)
            file.createDirectory();
        else if (c.content.isNotEmpty())
            writeBytes (file, c.content);

        manager->loadPreset (file);

        // Each refusal must give exactly one report with the file's path, whatever the cause.
        expectSingleReport ("Unable to load preset", loadFailure (file));
        // The state is compared as XML text with the snapshot, so a partial apply of any parameter
        // fails the check.
        EXPECT_EQ (processor.getParameterState().copyState().toXmlString(), before) << c.name;
        EXPECT_EQ (processor.getPresetPath().toString(), "$FACTORY/Kingpin.preset") << c.name;
        EXPECT_EQ (manager->presetName.toString(), "Kingpin") << c.name;
    }
}

//==============================================================================
// Saving

TEST_F (PresetStore, SavePresetOverwritesTheLoadedUserPreset)
{
    auto manager = makeManager (processor.getPresetPath());
    const auto file = userFolder().getChildFile ("Mine.preset");
    writeBytes (file, presetText ("Mine", 1, NIMBRA_VERSION, defaultValues));
    // Loading sets the shared path to the file, which is where savePreset then writes.
    manager->loadPreset (file);

    setValue ("KNOB2", 0.5f);
    manager->savePreset();

    EXPECT_TRUE (reports.empty());
    // KNOB2's new value must be in the rewritten file, on its own CRLF line.
    EXPECT_NE (readBytes (file).find ("<PARAM id=\"KNOB2\" value=\"0.5\"/>\r\n"), std::string::npos);
    // One child in the folder means no temporary was left next to the preset.
    EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (PresetStore, FailedWriteKeepsTheOldFileAndIsReported)
{
    auto manager = makeManager (processor.getPresetPath());
    const auto file = userFolder().getChildFile ("Mine.preset");
    const auto original = presetText ("Mine", 1, NIMBRA_VERSION, defaultValues);
    writeBytes (file, original);
    // The load and the value change come before the limit, since only the save must fail.
    manager->loadPreset (file);
    setValue ("KNOB2", 0.5f);

    {
        // 64 bytes is less than any preset text, so the save's write fails. The block lifts the
        // limit before the checks and any later writes.
        ScopedFileSizeLimit diskFull (64);
        manager->savePreset();
    }

    expectSingleReport ("Unable to save preset", saveFailure (file));
    // The earlier text must still be in place after the failed write.
    EXPECT_EQ (readBytes (file), original.toStdString());
    EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "temporary left behind";
}

TEST_F (PresetStore, SaveAsIntoAnImpossibleFolderIsReported)
{
    auto manager = makeManager (processor.getPresetPath());
    const auto notAFolder = location.getChildFile ("plain-file");
    writeBytes (notAFolder, "x");
    // The parent is a regular file, so nothing can be created at this path.
    const auto file = notAFolder.getChildFile ("New.preset");

    manager->savePresetAs (file);

    expectSingleReport ("Unable to save preset", saveFailure (file));
    // The shared path is expected to name the target even though the save failed.
    EXPECT_EQ (processor.getPresetPath().toString(), file.getFullPathName());
    EXPECT_EQ (readBytes (notAFolder), "x");
}

TEST_F (PresetStore, SaveAsOntoAnExistingFileDoesNothing)
{
    auto manager = makeManager (processor.getPresetPath());
    // Kingpin is loaded so the unchanged path and name can be checked after the refused save-as.
    manager->loadFactoryPreset (9);

    const auto file = userFolder().getChildFile ("Taken.preset");
    const auto original = presetText ("Taken", 1, NIMBRA_VERSION, defaultValues);
    writeBytes (file, original);

    // The target already exists, so save-as must do nothing and report nothing.
    manager->savePresetAs (file);

    EXPECT_TRUE (reports.empty());
    EXPECT_EQ (readBytes (file), original.toStdString());
    EXPECT_EQ (processor.getPresetPath().toString(), "$FACTORY/Kingpin.preset");
    EXPECT_EQ (stateName(), "Kingpin");
}

TEST_F (PresetStore, SavePresetWritesOnlyRegularPresetFilesInsideTheUserFolderOrHoldingAPreset)
{
    auto manager = makeManager (processor.getPresetPath());
    // Nothing is written at Elsewhere.preset until the loop; the link and the linked folder both
    // lead to it.
    const auto outside = location.getChildFile ("Elsewhere.preset");
    const auto notesOutside = location.getChildFile ("Notes.preset");
    const auto textInside = userFolder().getChildFile ("notes.txt");
    const auto link = userFolder().getChildFile ("Link.preset");
    const auto readOnly = userFolder().getChildFile ("Read Only.preset");
    const auto throughLinkedFolder = userFolder().getChildFile ("Linked/Elsewhere.preset");
    const juce::String original ("<Parameters presetName=\"Original\"/>");

    writeBytes (notesOutside, "my notes, no preset");
    writeBytes (textInside, original);
    writeBytes (readOnly, original);
    // Read-only for everyone; the mode check at the end shows the refused save neither wrote nor
    // replaced the file.
    ASSERT_EQ (chmod (readOnly.getFullPathName().toRawUTF8(), 0444), 0);
    ASSERT_EQ (symlink (outside.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    // Linked points at the location itself, so Linked/Elsewhere.preset reaches the same file as
    // outside.
    ASSERT_EQ (symlink (location.getFullPathName().toRawUTF8(), userFolder().getChildFile ("Linked").getFullPathName().toRawUTF8()), 0);

    // A preset saved outside the user folder is saved again where it is, also when reached
    // through a linked folder; anything else outside is never replaced.
    const std::pair<juce::File, bool> cases[] { { notesOutside, false }, { textInside, false }, { link, false },
                                                { readOnly, false }, { outside, true }, { throughLinkedFolder, true } };

    for (const auto& [target, written] : cases)
    {
        // outside is rewritten each round, so it always holds a preset and the link always has a
        // target that exists.
        writeBytes (outside, original);
        const auto before = readBytes (target);
        reports.clear();
        // The path is set directly, without a load, so savePreset targets exactly this file.
        processor.getPresetPath().setValue (target.getFullPathName());

        manager->savePreset();

        if (written)
        {
            EXPECT_TRUE (reports.empty()) << target.getFullPathName();
            // Both written targets are named Elsewhere.preset, so the stored name must read
            // Elsewhere.
            EXPECT_NE (readBytes (target).find ("presetName=\"Elsewhere\""), std::string::npos) << target.getFullPathName();
        }
        else
        {
            expectSingleReport ("Unable to save preset", saveFailure (target));
            EXPECT_EQ (readBytes (target), before) << target.getFullPathName();
        }
    }

    EXPECT_TRUE (link.isSymbolicLink());
    struct stat info {};
    ASSERT_EQ (stat (readOnly.getFullPathName().toRawUTF8(), &info), 0);
    // Only the permission bits are compared; 0444 must still hold.
    EXPECT_EQ (info.st_mode & 0777, 0444u);

    // A missing file, a factory key and no preset at all: silently nothing.
    reports.clear();

    // An empty path and a factory key both give a silent no-op.
    for (const auto* key : { "", "$FACTORY/Kingpin.preset" })
    {
        processor.getPresetPath().setValue (juce::String (key));
        manager->savePreset();
    }

    // A user path whose file does not exist must not be created by savePreset.
    processor.getPresetPath().setValue (userFolder().getChildFile ("Gone.preset").getFullPathName());
    manager->savePreset();

    EXPECT_TRUE (reports.empty());
    EXPECT_FALSE (userFolder().getChildFile ("Gone.preset").exists());
}

//==============================================================================
// Favourites

TEST_F (PresetStore, FavouritesReadingDropsMissingEntriesAndRewritesTheFile)
{
    // The array holds a factory key, a number and a user path that does not exist. Only the
    // factory key is expected to survive, and the file is rewritten because entries were dropped.
    writeBytes (favouritesFile(), "[\"$FACTORY/Kingpin.preset\", 5, \"" + location.getChildFile ("Gone.preset").getFullPathName() + "\"]");

    auto manager = makeManager (presetPath);
    manager->loadFavouritePresets();

    EXPECT_EQ (manager->favourites, juce::StringArray ("$FACTORY/Kingpin.preset"));
    EXPECT_EQ (readBytes (favouritesFile()), "[\r\n  \"$FACTORY/Kingpin.preset\"\r\n]");
}

TEST_F (PresetStore, FavouritesThatAreNotAnArrayReadAsEmptyAndStayUntouched)
{
    auto manager = makeManager (presetPath);

    // Invalid JSON, an object, a bare string and an empty file. None is an array, so the list is
    // emptied and the file left as it was.
    for (const char* content : { "garbage {", "{\"a\": [\"$FACTORY/Kingpin.preset\"]}", "\"$FACTORY/Kingpin.preset\"", "" })
    {
        // Prefilling the list shows that loading clears it instead of leaving old keys.
        manager->favourites = { "stale" };
        writeBytes (favouritesFile(), content);

        manager->loadFavouritePresets();

        EXPECT_TRUE (manager->favourites.isEmpty()) << content;
        EXPECT_EQ (readBytes (favouritesFile()), content);
    }

    // No file at all: the list keeps what it had.
    favouritesFile().deleteFile();
    manager->favourites = { "kept" };
    manager->loadFavouritePresets();
    EXPECT_EQ (manager->favourites, juce::StringArray ("kept"));
    EXPECT_FALSE (favouritesFile().exists());
}

TEST_F (PresetStore, FavouritesSortByShownNameNaturally)
{
    juce::StringArray keys;

    for (const auto* name : { "Zeta", "alpha10", "alpha2" })
    {
        const auto file = userFolder().getChildFile (juce::String (name) + ".preset");
        writeBytes (file, presetText (name, 1, NIMBRA_VERSION, defaultValues));
        keys.add (file.getFullPathName());
    }

    writeBytes (favouritesFile(), "[\"" + keys.joinIntoString ("\", \"") + "\", \"$FACTORY/Kingpin.preset\"]");
    const auto original = readBytes (favouritesFile());

    auto manager = makeManager (presetPath);
    manager->loadFavouritePresets();

    // Shown names sort without regard to case and with digits compared as numbers: alpha2,
    // alpha10, Kingpin, Zeta.
    EXPECT_EQ (manager->favourites, juce::StringArray (keys[2], keys[1], "$FACTORY/Kingpin.preset", keys[0]));
    // The order in memory differs from the file's, yet nothing was dropped, so the file must not
    // be rewritten.
    EXPECT_EQ (readBytes (favouritesFile()), original) << "nothing dropped, nothing written";
}

TEST_F (PresetStore, FavouriteKeysOutsideTheFactoryAreDroppedWithoutTouchingTheirPaths)
{
    // A factory key naming no preset, a relative path, an empty key and a repeated Kingpin key:
    // only one Kingpin key is expected to remain.
    writeBytes (favouritesFile(), "[\"$FACTORY/Gone.preset\", \"sub/new.preset\", \"\", \"$FACTORY/Kingpin.preset\", \"$FACTORY/Kingpin.preset\"]");

    auto manager = makeManager (presetPath);
    manager->loadFavouritePresets();

    EXPECT_EQ (manager->favourites, juce::StringArray ("$FACTORY/Kingpin.preset"));
    EXPECT_EQ (readBytes (favouritesFile()), "[\r\n  \"$FACTORY/Kingpin.preset\"\r\n]");
    // Dropping the relative key must not create sub/ or anything else in the user folder.
    EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (PresetStore, FactoryFavouritesSurviveConstructionBeforeTheFactoryIsStored)
{
    // The processor's manager reads the file before its factory texts exist.
    const juce::String content ("[\r\n  \"$FACTORY/Kingpin.preset\"\r\n]");
    writeBytes (favouritesFile(), content);

    // No factory texts exist yet, so a factory key cannot be checked against names at this point
    // and must be kept.
    auto manager = makeManager (processor.getPresetPath(), false);

    EXPECT_EQ (manager->favourites, juce::StringArray ("$FACTORY/Kingpin.preset"));
    EXPECT_EQ (readBytes (favouritesFile()), content.toStdString());

    fillFixtureFactory (manager->factory);
    manager->loadFactoryPreset (9);
    // Once the factory is filled, the kept key marks Kingpin as a favourite.
    EXPECT_TRUE (manager->isFavouritePreset());
}

TEST_F (PresetStore, FavouritesAreDroppedOnlyWhereTheirFolderIsReadAndTheyAreNotThere)
{
    const auto mine = userFolder().getChildFile ("Mine.preset");
    writeBytes (mine, presetText ("Mine", 1, NIMBRA_VERSION, defaultValues));
    // A path on a drive that is not mounted, which cannot be known to be gone.
    const auto unmounted = juce::File ("/media/nimbra-test-drive-not-mounted/Presets/Drums.preset").getFullPathName();
    // Its folder, the location, can be read and lacks the file, so this key is known to be gone.
    const auto gone = location.getChildFile ("Gone.preset").getFullPathName();
    const auto dangling = userFolder().getChildFile ("On The Drive.preset");
    // A dangling link in the user folder whose target is that unmounted path.
    ASSERT_EQ (symlink (unmounted.toRawUTF8(), dangling.getFullPathName().toRawUTF8()), 0);

    writeBytes (favouritesFile(), juce::JSON::toString (juce::var (juce::Array<juce::var> {
        mine.getFullPathName(), unmounted, gone, dangling.getFullPathName(), "sub/Missing.preset" })));

    auto manager = makeManager (presetPath);
    manager->loadFavouritePresets();

    // The drive that is not mounted and the link to it stay; what is known to be gone goes.
    juce::StringArray expected { mine.getFullPathName(), unmounted, dangling.getFullPathName() };
    // Both lists are sorted the same way, so the check ignores the order the manager keeps.
    expected.sort (false);
    auto kept = manager->favourites;
    kept.sort (false);
    EXPECT_EQ (kept.joinIntoString ("|"), expected.joinIntoString ("|"));

    const auto written = juce::JSON::parse (favouritesFile());
    ASSERT_TRUE (written.isArray());
    // Three entries remain in the rewritten file: mine, the unmounted path and the dangling link.
    EXPECT_EQ (written.size(), 3);
}

TEST_F (PresetStore, AFavouritesWriteThatFailsIsReportedAndTheHeartShowsTheFile)
{
    auto manager = makeManager (processor.getPresetPath());
    manager->loadFactoryPreset (9);
    manager->setFavourite (true);
    // The snapshot holds Kingpin's one-entry file, about twice the size the limit will allow.
    const auto before = readBytes (favouritesFile());

    manager->loadFactoryPreset (0);

    {
        // 16 bytes is less than any non-empty favourites text, so writing the two-key list fails.
        ScopedFileSizeLimit diskFull (16);
        manager->setFavourite (true);
    }

    expectSingleReport ("Unable to save favourite presets", "Unable to save the favourite presets in the following file: \""
                                                                + favouritesFile().getFullPathName() + "\" - please make sure the specified location is valid.");
    // After the failed write the list keeps only Kingpin, and Default shows no heart.
    EXPECT_FALSE (manager->isFavouritePreset());
    EXPECT_EQ (manager->favourites, juce::StringArray ("$FACTORY/Kingpin.preset"));
    EXPECT_EQ (readBytes (favouritesFile()), before);
}

TEST_F (PresetStore, ALongFavouritesListKeepsEveryEntryAndItsFirstOnesUsable)
{
    // Kingpin first, then 15,000 presets on a drive that is not mounted.
    juce::StringArray keys ("$FACTORY/Kingpin.preset");

    // 15,000 paths under a folder that does not exist, after Kingpin, so none can be dropped as
    // gone.
    for (int i = 0; i < 15000; ++i)
        keys.add ("/media/nimbra-offline/P" + juce::String (i) + ".preset");

    writeBytes (favouritesFile(), QBPresetFiles::favouritesFileText (keys));

    auto manager = makeManager (processor.getPresetPath());
    manager->loadFavouritePresets();
    // The list in memory holds at most maximumFavourites entries, with Kingpin, the first key,
    // among them.
    EXPECT_EQ (manager->favourites.size(), QBPresetManager::maximumFavourites);
    EXPECT_TRUE (manager->favourites.contains ("$FACTORY/Kingpin.preset"));

    // Hearts on a preset among the first entries and on one beyond them show; a change keeps
    // every entry in the file.
    manager->loadFactoryPreset (9);
    EXPECT_TRUE (manager->isFavouritePreset());
    // The key at index 14000 in the file must still show a heart.
    processor.getPresetPath().setValue (keys[14000]);
    EXPECT_TRUE (manager->isFavouritePreset());

    manager->loadFactoryPreset (0);
    manager->setFavourite (true);
    EXPECT_TRUE (reports.empty());

    const auto written = juce::JSON::parse (favouritesFile());
    ASSERT_TRUE (written.isArray());
    // The change adds Default and must write back all 15,001 keys plus it, 15,002 in all, down to
    // keys[15000], the last.
    EXPECT_EQ (written.size(), keys.size() + 1);
    EXPECT_TRUE (written.getArray()->contains ("$FACTORY/Default.preset"));
    EXPECT_TRUE (written.getArray()->contains (keys[15000]));
}

TEST_F (PresetStore, HeartWritesTheKeyOnceAndRemovesEveryCopy)
{
    auto manager = makeManager (processor.getPresetPath());
    manager->loadFactoryPreset (9);

    manager->setFavourite (true);
    // The second call must not add a second copy of the key.
    manager->setFavourite (true);

    const auto written = readBytes (favouritesFile());
    EXPECT_EQ (written, "[\r\n  \"$FACTORY/Kingpin.preset\"\r\n]");
    // 33 bytes: "[" 1, CRLF 2, indent 2, the 23-character key in quotes 25, CRLF 2, "]" 1.
    EXPECT_EQ (written.size(), 33u);
    EXPECT_TRUE (manager->isFavouritePreset());

    // The file is rewritten behind the manager's back with Kingpin twice and Default once.
    writeBytes (favouritesFile(), "[\"$FACTORY/Kingpin.preset\", \"$FACTORY/Default.preset\", \"$FACTORY/Kingpin.preset\"]");
    manager->toggleFavourite();

    // Every copy of Kingpin goes, and Default, which this manager never added, stays; the change
    // is applied to the list as the file holds it.
    EXPECT_EQ (readBytes (favouritesFile()), "[\r\n  \"$FACTORY/Default.preset\"\r\n]");
    EXPECT_FALSE (manager->isFavouritePreset());

    // With no preset loaded the heart marks nothing.
    processor.getPresetPath().setValue (juce::String());
    // An empty path names no preset, so the heart changes nothing.
    manager->setFavourite (true);
    EXPECT_EQ (manager->favourites, juce::StringArray ("$FACTORY/Default.preset"));
}

TEST_F (PresetStore, UserFavouritesAreStoredAsFullPaths)
{
    auto manager = makeManager (processor.getPresetPath());
    const auto file = userFolder().getChildFile ("Mine.preset");
    writeBytes (file, presetText ("Mine", 1, NIMBRA_VERSION, defaultValues));
    manager->loadPreset (file);

    // The trailing slash is added after the load, so getStoredKey must strip it to give the plain
    // full path.
    processor.getPresetPath().setValue (file.getFullPathName() + "/");
    EXPECT_EQ (manager->getStoredKey (processor.getPresetPath().toString()), file.getFullPathName());

    manager->setFavourite (true);
    EXPECT_EQ (manager->favourites, juce::StringArray (file.getFullPathName()));
    EXPECT_TRUE (manager->isFavouritePreset());

    // A user file named like a factory preset is still a user preset.
    const auto lookalike = userFolder().getChildFile ("Kingpin.preset");
    // The key test looks at the "$FACTORY/" key form, not the file name, so a user file named
    // Kingpin.preset is no factory key.
    EXPECT_FALSE (manager->factory.isFactoryKey (lookalike.getFullPathName()));
}

TEST_F (PresetStore, TwoInstancesKeepEachOthersFavourites)
{
    juce::Value pathA, pathB;
    // Each manager has its own path Value, but both use the same location and so the same
    // favourites file.
    auto first = makeManager (pathA);
    auto second = makeManager (pathB);

    const auto mine = userFolder().getChildFile ("Mine.preset");
    writeBytes (mine, presetText ("Mine", 1, NIMBRA_VERSION, defaultValues));

    pathA.setValue ("$FACTORY/Kingpin.preset");
    first->setFavourite (true);

    pathB.setValue (mine.getFullPathName());
    second->setFavourite (true);

    EXPECT_EQ (readBytes (favouritesFile()),
               "[\r\n  \"$FACTORY/Kingpin.preset\",\r\n  \"" + mine.getFullPathName().toStdString() + "\"\r\n]");

    // The first instance never saw the second's heart, and must not undo it.
    first->setFavourite (false);

    EXPECT_EQ (readBytes (favouritesFile()), "[\r\n  \"" + mine.getFullPathName().toStdString() + "\"\r\n]");
    EXPECT_EQ (first->favourites, juce::StringArray (mine.getFullPathName()));
}

TEST (FavouritesBetweenProcesses, InstancesTogglingAtOnceNeverMisreadTheListAndKeepEachLastChange)
{
    testing_support::FreshUserFiles freshUserFiles;

    // Three plug-ins in three processes, each turning the heart of its own factory preset on and
    // off 300 times and leaving it on.
    const int presets[] { 1, 2, 3 };
    juce::OwnedArray<juce::ChildProcess> processes;

    for (int index : presets)
        ASSERT_TRUE (processes.add (new juce::ChildProcess())->start (juce::StringArray { NIMBRA_TOGGLE_FAVOURITES, juce::String (index), "300" },
                                                                     juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));

    for (auto* process : processes)
    {
        // All output is read before waiting, so a child is never left blocked writing to a full
        // pipe.
        const auto output = process->readAllProcessOutput();
        EXPECT_TRUE (process->waitForProcessToFinish (60000));
        EXPECT_EQ (process->getExitCode(), 0u);
        // Each child prints its report count, and it must be zero.
        EXPECT_TRUE (output.contains ("reports: 0")) << output;
    }

    const auto parsed = juce::JSON::parse (testing_support::favouritesFile());
    ASSERT_TRUE (parsed.isArray());
    juce::StringArray onDisk;

    for (const auto& key : *parsed.getArray())
        onDisk.add (key.toString());

    onDisk.sort (false);
    // Indices 1 to 3 name these presets in the fixture order, and the final file must hold exactly
    // their keys.
    EXPECT_EQ (onDisk.joinIntoString (", "), "$FACTORY/100 degrees.preset, $FACTORY/Chemtrails.preset, $FACTORY/Computer pocket.preset");
}

TEST (FavouritesBetweenProcesses, InstancesMakingTheUserFoldersAtOnceAllSucceed)
{
    // Plug-ins starting together on a fresh account all make the same chain of folders: each
    // mkdir that loses the race must count as made, never as "Unable to create preset directory".
    const auto base = juce::File::createTempFile ("folders");
    const int racers = 8;

    for (int round = 0; round < 40; ++round)
    {
        // A fresh chain under base for each round, so every round races on folders that do not
        // exist yet.
        const auto folder = base.getChildFile (juce::String (round)).getChildFile ("Application Support/Quillbird/Nimbra/Presets/User");
        std::atomic<int> waiting { racers }, made { 0 };
        std::vector<std::thread> threads;

        for (int i = 0; i < racers; ++i)
            threads.emplace_back ([&]
            {
                // Each thread counts itself in and spins until all eight have, so the makeFolder
                // calls start close together.
                for (--waiting; waiting > 0;) {}
                // Each thread that sees makeFolder fail lowers made below 8, which the check after
                // the joins catches.
                made += QBPresetFiles::makeFolder (folder) ? 1 : 0;
            });

        for (auto& thread : threads)
            thread.join();

        EXPECT_EQ (made.load(), racers) << "round " << round;
        EXPECT_TRUE (folder.isDirectory());
    }

    // base holds the 40 chains made by the rounds.
    base.deleteRecursively();
}

//==============================================================================
// Copies

TEST_F (PresetStore, CopyFollowsTheStateAfterAHostRestoresAnother)
{
    auto manager = makeManager (processor.getPresetPath());
    manager->loadFactoryPreset (9);

    // The copy must follow the live processor state rather than a snapshot of it.
    QBPresetManager copy (*manager);
    EXPECT_EQ (copy.presetName.toString(), "Kingpin");

    // The host restores a state saved elsewhere.
    auto restored = processor.getParameterState().copyState();
    restored.setProperty ("presetName", "Restored", nullptr);
    juce::MemoryBlock blob;
    // writeStateBlob gives the blob that setStateInformation reads back, as a host's saved state
    // would be.
    QBProcessor::writeStateBlob (restored, blob);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (copy.presetName.toString(), "Restored");

    // Saving through the copy names the live state, not the replaced one.
    const auto file = userFolder().getChildFile ("New.preset");
    // Saving through the copy must rename the processor's live state and set the shared path.
    copy.savePresetAs (file);

    EXPECT_EQ (stateName(), "New");
    EXPECT_EQ (processor.getPresetPath().toString(), file.getFullPathName());
    EXPECT_NE (readBytes (file).find ("presetName=\"New\""), std::string::npos);

    // The copy keeps its own lists.
    EXPECT_EQ (copy.userFiles.size(), 1);
    EXPECT_TRUE (manager->userFiles.isEmpty());
}

TEST_F (PresetStore, RestoredStateWithoutAParameterKeepsItsValueInTheState)
{
    setValue ("WHEEL", 0.75f);

    auto partial = processor.getParameterState().copyState();
    // The WHEEL child is removed, so the restored blob names no value for that parameter.
    partial.removeChild (partial.getChildWithProperty ("id", "WHEEL"), nullptr);
    juce::MemoryBlock blob;
    QBProcessor::writeStateBlob (partial, blob);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_FLOAT_EQ (valueOf ("WHEEL"), 0.75f);
    // WHEEL keeps 0.75 both as the parameter value and as the state child's stored string.
    EXPECT_EQ (processor.getParameterState().copyState().getChildWithProperty ("id", "WHEEL").getProperty ("value").toString(), "0.75");
}

//==============================================================================
// The product's factory presets and menu

TEST_F (PresetStore, FactoryMenuGroupsPresetsAsTalents)
{
    auto& factory = processor.getPresetManager().factory;
    // The real factory is copied so it can be put back once the menu is built.
    const auto realFactory = factory;
    fillFixtureFactory (factory);

    const auto menu = processor.getFactoryMenu();
    // Put back right after the menu is built; the menu is a separate value and keeps the fixture
    // items.
    factory = realFactory;

    // Ids are index plus 1. Default stands alone at 1, indices 1 to 17 form Factory, and indices
    // 18 to 26 fall into three groups under Talents.
    EXPECT_EQ (describeMenu (menu),
               "1:Default, "
               "Factory[2:100 degrees, 3:Chemtrails, 4:Computer pocket, 5:Desert Mic, 6:Digital Nebula, 7:Event Horizon, "
               "8:Fear the Peacock, 9:Grand Canyon, 10:Kingpin, 11:Murph, 12:Pseudo tape, 13:Spaghettification, "
               "14:Special Relativity, 15:Speed Wheel , 16:Synth groove, 17:Tack Piano, 18:Unnexpected Flanger], "
               "Talents[Orrin Vale[19:Nimbra Notches], Mika Sorel[20:Bass Gentle Width, 21:Gtr around the fire, 22:Juno Dance], "
               "Dane Corvo[23:Endtroducing, 24:Future Days, 25:One Size Fits All, 26:Stratosfear, 27:Watcher of the Skies]]");
    EXPECT_TRUE (allItemsEnabledAndUnticked (menu));
}

TEST_F (PresetStore, RealFactoryPresetsLoadThroughTheProcessorsManager)
{
    auto& manager = processor.getPresetManager();

    // Without real factory texts this test skips.
    if (processor.getFactoryPresets().isEmpty())
        GTEST_SKIP() << "getFactoryPresets() returns no texts yet: the factory catalogue is not in this build";

    ASSERT_EQ (manager.factory.xml.size(), numFactoryPresets);

    // The real names must match the fixture list in order, the trailing blank included, which
    // makes the fixture indices hold for the real catalogue.
    for (int i = 0; i < numFactoryPresets; ++i)
        EXPECT_EQ (manager.factory.names[i], juce::String (fixturePresets[i].name)) << i;

    manager.loadFactoryPreset (9);

    EXPECT_EQ (processor.getPresetPath().toString(), "$FACTORY/Kingpin.preset");
    EXPECT_EQ (processor.getDSPSelection(), 3);

    const float expected[] = { 0.0f, 0.2979806065559387f, 0.3659031093120575f, 0.8170732259750366f,
                               0.5597959160804749f, 1.0f, 0.0f };

    for (size_t i = 0; i < std::size (parameterOrder); ++i)
        EXPECT_FLOAT_EQ (valueOf (parameterOrder[i]), expected[i]) << parameterOrder[i];

    // Only the start is checked: Default as id 1, then a Factory submenu from id 2.
    EXPECT_EQ (describeMenu (manager.factory.menu).substr (0, 20), "1:Default, Factory[2");
}
