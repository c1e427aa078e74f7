/*
 * Feeds outside input to the plug-in (state blobs, preset files, favourites files, links, a pipe
 * and deep folder loops) and checks three things: every call finishes inside the watchdog, refused
 * input leaves the parameters as they were, and file trees snapshotted before and after show no
 * change. The HostileFiles fixture empties the container location and a per-test folder outside it
 * around each test. It also swaps the failure reporter for one that records into reports, so each
 * refusal can be counted and its title checked.
 */
#include <gtest/gtest.h>

#include "container/presets/QBPresetFiles.h"
#include "container/presets/QBPresetManager.h"
#include "source/PluginProcessor.h"
#include "tests/support/FileSnapshot.h"
#include "tests/support/HostileInputs.h"
#include "tests/support/TestProcessing.h"
#include "tests/support/UserFiles.h"
#include "tests/support/Watchdog.h"

#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

// Outside input taken the way a host, a careless user or a corrupted disk hands it over: each
// call returns promptly, refused input changes nothing, and the user's files stay as they were.

using testing_support::mustReturnWithin;
using testing_support::snapshotTree;

namespace
{
// The parent folder is created first so that nested paths such as D/D/P2.preset can be written in
// one call; a failed write stops only this helper, and the gtest failure is still recorded.
void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())) << file.getFullPathName();
}

// A POSIX symlink is made even when the target does not exist, which the dangling favourites case
// relies on.
void makeLink (const juce::File& target, const juce::File& link)
{
    link.getParentDirectory().createDirectory();
    ASSERT_EQ (symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
}

// The result uses CRLF line endings and fixes dspSelection 2 and KNOB1 at 0.75; a non-empty
// rootAttributesBefore must end in a space, since presetName follows it directly.
const std::string validPreset (const std::string& name, const std::string& rootAttributesBefore = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Parameters " + rootAttributesBefore + "presetName=\"" + name
         + "\" dspSelection=\"2\">\r\n  <PARAM id=\"KNOB1\" value=\"0.75\"/>\r\n</Parameters>\r\n";
}

// Returns the normalised value, so 0.3 here is the same 0.3 that was passed to
// setValueNotifyingHost.
float valueOf (PluginProcessor& processor, const char* id)
{
    return processor.getParameterState().getParameter (id)->getValue();
}

// One captured message box, in the order the reporter was called.
struct Report
{
    juce::String title, message;
};

// Runs against the processor's own container location in the test home, which each test empties
// before and after, and captures the message boxes instead of showing them.
class HostileFiles : public ::testing::Test
{
protected:
    // Leftovers from an earlier run are deleted before the test starts, so that snapshots and
    // listing counts see only what this test wrote.
    void SetUp() override
    {
        QBProcessor::location.deleteRecursively();
        outside.deleteRecursively();

        // The previous reporter is kept because the replacement captures this fixture and must not
        // outlive it; TearDown puts the previous one back.
        previousReporter = QBPresetManager::reportFailure;
        QBPresetManager::reportFailure = [this] (const juce::String& title, const juce::String& message)
        {
            reports.push_back ({ title, message });
        };
    }

    void TearDown() override
    {
        QBPresetManager::reportFailure = previousReporter;
        QBProcessor::location.deleteRecursively();
        outside.deleteRecursively();
    }

    // Construction runs under the watchdog because listing presets and reading favourites happen
    // in the constructor; `what` names the case in a timeout message.
    std::unique_ptr<PluginProcessor> construct (const std::string& what)
    {
        std::unique_ptr<PluginProcessor> processor;
        mustReturnWithin ("constructing the plug-in with " + what, [&] { processor = std::make_unique<PluginProcessor>(); });
        return processor;
    }

    static juce::File userFolder() { return testing_support::userPresetFolder (QBProcessor::location); }
    static juce::File favouritesFile() { return testing_support::favouritesFile (QBProcessor::location); }

    // A folder of this test's own: test runs side by side must not share it.
    const juce::File outside = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("nimbra-outside-user-folder-" + juce::Uuid().toString());
    std::vector<Report> reports;
    QBPresetManager::FailureReporter previousReporter;
};
} // namespace

//==============================================================================
TEST (HostileState, BlobsThatWouldHangOrCrashTheReaderAreRefusedAndChangeNothing)
{
    PluginProcessor processor;
    // KNOB1 is moved off its default so that a blob that was half applied would show up as a
    // changed value.
    processor.getParameterState().getParameter ("KNOB1")->setValueNotifyingHost (0.3f);

    for (const auto& [name, text] : testing_support::hostileParameterDocuments())
    {
        const auto blob = testing_support::stateBlob (text);
        mustReturnWithin ("restoring a state blob with " + name,
                          [&] { processor.setStateInformation (blob.getData(), (int) blob.getSize()); });

        // The expected values are those from before the first blob, so every blob in the list must
        // be refused without any trace.
        EXPECT_NEAR (valueOf (processor, "KNOB1"), 0.3f, 1.0e-6f) << name;
        EXPECT_EQ (processor.getDSPSelection(), NOTCHES) << name;
        EXPECT_EQ (processor.getPresetPath().toString(), "") << name;
    }
}

//==============================================================================
TEST_F (HostileFiles, ListingPresetsAtConstructionNeitherHangsNorWritesAnyFile)
{
    // index counts the hostile files; the size check below expects them listed alongside the four
    // readable ones.
    int index = 0;
    for (const auto& hostile : testing_support::hostileParameterDocuments())
        writeBytes (userFolder().getChildFile ("Hostile " + juce::String (index++) + ".preset"), hostile.text);

    // A careless user's files: each holds a name that differs from its file name.
    const auto readOnly = userFolder().getChildFile ("Read Only.preset");
    writeBytes (readOnly, validPreset ("Old"));
    // Mode 0444 makes the file read-only, so a listing that rewrote a name differing from its file
    // would show as a write failure or a snapshot difference.
    ASSERT_EQ (chmod (readOnly.getFullPathName().toRawUTF8(), 0444), 0);

    writeBytes (userFolder().getChildFile ("Commented.preset"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- the one I use live -->\n"
                "<Parameters companyName=\"Quillbird\" presetName=\"Commented\" dspSelection=\"3\">\n"
                "  <PARAM id=\"KNOB1\" value=\"0.5\"/>\n</Parameters>\n");

    writeBytes (userFolder().getChildFile ("Nested.preset"),
                "<Parameters presetName=\"Other\">\n  <Group>\n    text\n    <PARAM id=\"KNOB1\" value=\"0.5\"/>\n  </Group>\n</Parameters>\n");

    // Links out of the user folder: a single preset file, which is listed, and a folder, which is
    // not followed.
    writeBytes (outside.getChildFile ("Shared.preset"), validPreset ("Someone else's"));
    writeBytes (outside.getChildFile ("Single.preset"), validPreset ("Single file"));
    makeLink (outside, userFolder().getChildFile ("Linked folder"));
    makeLink (outside.getChildFile ("Single.preset"), userFolder().getChildFile ("Linked.preset"));

    const auto before = snapshotTree (QBProcessor::location);
    const auto outsideBefore = snapshotTree (outside);

    // A second construction checks that the first one left nothing behind that would make a later
    // start write or hang.
    for (int start = 1; start <= 2; ++start)
    {
        auto processor = construct ("hostile and foreign user presets, start " + std::to_string (start));
        // The four are Read Only, Commented, Nested and the linked single file; Shared.preset is
        // reached only through the linked folder and must not be counted.
        EXPECT_GE (processor->getPresetManager().userFiles.size(), index + 4);
    }

    // An empty difference string means no file was added, removed or changed.
    EXPECT_EQ (testing_support::differences (before, snapshotTree (QBProcessor::location)), "");
    EXPECT_EQ (testing_support::differences (outsideBefore, snapshotTree (outside)), "");
}

TEST_F (HostileFiles, ListingFollowsNoFolderOutOfTheUserFolderAndStopsSixteenFoldersDown)
{
    // Links to the whole disk and to the container location, a link inside the user folder to a
    // folder inside it, and 200 nested folders, each with a preset and links to itself, its
    // parent and the user folder.
    makeLink (juce::File ("/"), userFolder().getChildFile ("Everything"));
    makeLink (QBProcessor::location, userFolder().getChildFile ("Container"));

    auto folder = userFolder();

    // Level n holds Pn.preset, so the names that appear in the listing show how deep the walk
    // reached.
    for (int level = 1; level <= 200; ++level)
    {
        folder = folder.getChildFile ("D");
        writeBytes (folder.getChildFile ("P" + juce::String (level) + ".preset"), validPreset ("P" + std::to_string (level)));
        makeLink (folder, folder.getChildFile ("Self"));
        makeLink (folder.getParentDirectory(), folder.getChildFile ("Up"));
        makeLink (userFolder(), folder.getChildFile ("Top"));
    }

    // The shortcut points at level 3, so from there the sixteen-level bound reaches level 18.
    makeLink (userFolder().getChildFile ("D/D/D"), userFolder().getChildFile ("A Shortcut"));

    auto processor = construct ("links to the whole disk and 200 nested folders with loops");
    // The copy is refreshed separately to stand for the menu refreshing its list on a click, and
    // it is held to the same bound as the constructor's listing.
    QBPresetManager menuCopy (processor->getPresetManager());
    mustReturnWithin ("a click on the preset name", [&] { menuCopy.refreshPresets (menuCopy.userPresetFolder, menuCopy.userMenu, 0); });

    // Through the shortcut levels 3 to 18, then levels 1 and 2 through the folders themselves:
    // each real preset once, and none from outside.
    const juce::File realUserFolder (QBPresetFiles::canonicalPath (userFolder()));

    for (const auto* manager : { &processor->getPresetManager(), &menuCopy })
    {
        std::set<juce::String> listed;

        for (const auto& file : manager->userFiles)
        {
            const juce::File real (QBPresetFiles::canonicalPath (file));
            EXPECT_TRUE (real.isAChildOf (realUserFolder)) << file.getFullPathName();
            // insert returns false for a path already present, so any preset listed twice through
            // two routes fails here.
            EXPECT_TRUE (listed.insert (real.getFullPathName()).second) << file.getFullPathName();
        }

        // The folders themselves give levels 1 to 16 and the shortcut gives levels 3 to 18, so
        // their union is 18 presets; P2 and P18 are the ends that only one route reaches.
        EXPECT_EQ (listed.size(), 18u);
        EXPECT_EQ (listed.count (realUserFolder.getChildFile ("D/D/P2.preset").getFullPathName()), 1u);
        EXPECT_EQ (listed.count (realUserFolder.getChildFile ("D/D/D/D/D/D/D/D/D/D/D/D/D/D/D/D/D/D/P18.preset").getFullPathName()), 1u);
    }
}

TEST_F (HostileFiles, ListingLooksAtNoMoreEntriesThanItsBound)
{
    const auto crowded = userFolder().getChildFile ("Crowded");
    ASSERT_TRUE (crowded.createDirectory());

    // The files are made with open and left empty because only the number of entries matters;
    // there are 100 more than the bound.
    for (int i = 0; i < QBPresetManager::maximumListedEntries + 100; ++i)
    {
        const int fd = open (crowded.getChildFile (juce::String (i) + ".preset").getFullPathName().toRawUTF8(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE (fd, 0);
        close (fd);
    }

    // Counted, not timed: the bound is on what a listing looks at.
    PluginProcessor processor;
    // With the bound counting the folder itself, a bound of N leaves N - 1 files listed.
    EXPECT_EQ (processor.getPresetManager().userFiles.size(), QBPresetManager::maximumListedEntries - 1) << "the folder itself is an entry";
}

TEST_F (HostileFiles, LoadingAHostilePresetIsReportedAndLeavesTheStateAsItWas)
{
    auto processor = construct ("an empty user folder");
    processor->getParameterState().getParameter ("KNOB1")->setValueNotifyingHost (0.3f);
    auto& manager = processor->getPresetManager();

    for (const auto& [name, text] : testing_support::hostileParameterDocuments())
    {
        const auto file = userFolder().getChildFile ("Hostile.preset");
        writeBytes (file, text);
        // Reports are cleared for each document so that exactly one report per load can be
        // required.
        reports.clear();

        mustReturnWithin ("loading a preset with " + name, [&] { manager.loadPreset (file); });

        EXPECT_NEAR (valueOf (*processor, "KNOB1"), 0.3f, 1.0e-6f) << name;
        EXPECT_EQ (processor->getDSPSelection(), NOTCHES) << name;
        EXPECT_EQ (processor->getPresetPath().toString(), "") << name;
        ASSERT_EQ (reports.size(), 1u) << name;
        EXPECT_EQ (reports[0].title, "Unable to load preset") << name;
    }
}

//==============================================================================
TEST_F (HostileFiles, AFavouritesFileThatIsNoListIsNeverOverwrittenAndTheRefusalIsReported)
{
    // Each case is a name and a function that puts its kind of favourites file in place; the loop
    // rebuilds both folders before each one.
    std::vector<std::pair<std::string, std::function<void()>>> cases;

    for (const auto& hostile : testing_support::hostileFavouritesFiles())
        cases.push_back ({ hostile.name, [text = hostile.text] { writeBytes (favouritesFile(), text); } });

    // Opening a FIFO for reading blocks until a writer appears, so a reader that opens it without
    // care would hang and trip the watchdog.
    cases.push_back ({ "a pipe instead of a file", []
    {
        QBProcessor::location.createDirectory();
        ASSERT_EQ (mkfifo (favouritesFile().getFullPathName().toRawUTF8(), 0644), 0);
    } });

    cases.push_back ({ "a link to a file that does not exist", [this] { makeLink (outside.getChildFile ("Gone.qb"), favouritesFile()); } });

    cases.push_back ({ "a link to a file that is no list", [this]
    {
        writeBytes (outside.getChildFile ("Notes.txt"), "my notes, not favourites");
        makeLink (outside.getChildFile ("Notes.txt"), favouritesFile());
    } });

    for (const auto& [name, makeFile] : cases)
    {
        QBProcessor::location.deleteRecursively();
        outside.deleteRecursively();
        userFolder().createDirectory();
        makeFile();
        reports.clear();

        const auto before = snapshotTree (QBProcessor::location);
        const auto outsideBefore = snapshotTree (outside);

        auto processor = construct ("a favourites file holding " + name);
        auto& manager = processor->getPresetManager();
        // Loading factory preset 9 and setting the heart makes the manager try to save favourites,
        // which is where the file has to be refused.
        manager.loadFactoryPreset (9);

        mustReturnWithin ("the heart on a favourites file holding " + name, [&] { manager.setFavourite (true); });

        EXPECT_EQ (testing_support::differences (before, snapshotTree (QBProcessor::location)), "") << name;
        EXPECT_EQ (testing_support::differences (outsideBefore, snapshotTree (outside)), "") << name;
        ASSERT_EQ (reports.size(), 1u) << name;
        EXPECT_EQ (reports[0].title, "Unable to save favourite presets") << name;
        // The message must quote the full path so the user can find the file that was refused.
        EXPECT_TRUE (reports[0].message.contains ("\"" + favouritesFile().getFullPathName() + "\"")) << name;
    }
}

TEST_F (HostileFiles, AFavouritesLinkStaysALinkAndItsTargetKeepsItsMode)
{
    const auto target = outside.getChildFile ("Synced favourites.qb");
    writeBytes (target, "[\"$FACTORY/Default.preset\"]");
    ASSERT_EQ (chmod (target.getFullPathName().toRawUTF8(), 0600), 0);
    makeLink (target, favouritesFile());

    auto processor = construct ("a linked favourites file");
    auto& manager = processor->getPresetManager();
    manager.loadFactoryPreset (9);
    manager.setFavourite (true);

    EXPECT_TRUE (reports.empty());
    EXPECT_TRUE (favouritesFile().isSymbolicLink());
    // Masking with 07777 drops the file-type bits and keeps only the permission bits that the save
    // must preserve.
    EXPECT_EQ (testing_support::snapshotOf (target.getFullPathName().toStdString()).mode & 07777, 0600u);

    juce::MemoryBlock written;
    ASSERT_TRUE (target.loadFileAsData (written));
    // The existing entry stays first and the new one, preset 9, is appended; the target is
    // rewritten with CRLF and two-space indentation.
    EXPECT_EQ (written.toString(), "[\r\n  \"$FACTORY/Default.preset\",\r\n  \"$FACTORY/Kingpin.preset\"\r\n]");
}
