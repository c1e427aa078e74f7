#include <gtest/gtest.h>

#include "container/settings/QBSettingsStore.h"
#include "container/update/QBUpdateManager.h"
#include "tests/support/FileSnapshot.h"
#include "tests/support/HostileInputs.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TemporarySettings.h"
#include "tests/support/TestProcessing.h"
#include "tests/support/Watchdog.h"

#include <sys/resource.h>
#include <sys/stat.h>

// The settings file on disk, read and written by the store as the processor configures it: a file
// that fails the settings check is never parsed, opens as absent, and stays as it is until the user
// changes a setting.

namespace
{
using testing_support::HostileText;
using testing_support::mustReturnWithin;
using testing_support::TemporarySettings;

std::filesystem::path pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

// The process's peak resident memory in MiB.
long peakMemoryMiB()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// How much the peak may grow while a file is read: far below what inflating or expanding any of the
// hostile files takes.
constexpr long memoryBoundMiB = 64;

struct UnreadableFile
{
    std::string name;
    std::function<void (const juce::File&)> create;
};

// Every kind of file that the store refuses: the hostile texts, and paths that are no readable
// regular file of a bounded size.
std::vector<UnreadableFile> unreadableFiles()
{
    std::vector<UnreadableFile> files;

    for (const auto& [name, text] : testing_support::hostileSettingsFiles())
        files.push_back ({ name, [text = text] (const juce::File& f) { f.replaceWithData (text.data(), text.size()); } });

    files.push_back ({ "a named pipe", [] (const juce::File& f) { ASSERT_EQ (mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); } });
    files.push_back ({ "a file larger than 1 MiB", [] (const juce::File& f)
                       {
                           f.replaceWithText (testing_support::settingsDocument ("<!--" + std::string (1 << 20, ' ') + "-->"));
                       } });
    files.push_back ({ "a file without read permission", [] (const juce::File& f)
                       {
                           f.replaceWithText (testing_support::settingsDocument());
                           chmod (f.getFullPathName().toRawUTF8(), 0200);
                       } });
    return files;
}

bool canReadWithoutPermission()
{
    return geteuid() == 0;
}

juce::File settingsFileOf (TemporarySettings& settings)
{
    return settings.options().getDefaultFile();
}
} // namespace

TEST (SettingsFile, AnUnreadableFileOpensAsAbsentPromptlyAndWithBoundedMemory)
{
    for (const auto& unreadable : unreadableFiles())
    {
        if (unreadable.name == "a file without read permission" && canReadWithoutPermission())
            continue;

        TemporarySettings settings;
        const auto file = settingsFileOf (settings);
        unreadable.create (file);
        const auto peakBefore = peakMemoryMiB();

        QBSettingsFile* opened = nullptr;
        mustReturnWithin ("opening " + unreadable.name, [&] { opened = settings.store.getCommonSettings (true); });
        ASSERT_NE (opened, nullptr) << unreadable.name;
        mustReturnWithin ("reading again " + unreadable.name, [&] { EXPECT_FALSE (opened->reload()) << unreadable.name; });

        EXPECT_EQ (opened->getAllProperties().size(), 0) << unreadable.name;
        EXPECT_EQ (opened->getDoubleValue ("sizeRatio", 0.4), 0.4) << unreadable.name;
        EXPECT_TRUE (opened->isKeepingUnreadableFile()) << unreadable.name;
        EXPECT_LT (peakMemoryMiB() - peakBefore, memoryBoundMiB) << unreadable.name;

        mustReturnWithin ("closing " + unreadable.name, [&] { settings.store.closeFiles(); });
    }
}

TEST (SettingsFile, AnUnreadableFileIsKeptUntilTheUserChangesASetting)
{
    for (const auto& unreadable : unreadableFiles())
    {
        // A pipe would block the snapshot's reading, and a file without read permission keeps its
        // mode when it is replaced; both are covered by the test above.
        if (unreadable.name == "a named pipe" || unreadable.name == "a file without read permission")
            continue;

        TemporarySettings settings;
        const auto file = settingsFileOf (settings);
        unreadable.create (file);
        const auto before = testing_support::snapshotOf (pathOf (file));

        // Changes that are not the user's stay in memory, through every save and the closing.
        {
            auto* opened = settings.store.getCommonSettings (true);
            const QBSettingsFile::AutomaticChanges notTheUsers (opened);
            opened->setValue ("sizeRatio", 0.4000000059604645);
            opened->setValue ("notification_menu_show", true);
            EXPECT_FALSE (opened->save()) << unreadable.name;
            EXPECT_TRUE (opened->getBoolValue ("notification_menu_show")) << unreadable.name;
        }
        EXPECT_FALSE (settings.store.getCommonSettings (true)->saveIfNeeded()) << unreadable.name;
        settings.store.closeFiles();
        EXPECT_TRUE (testing_support::snapshotOf (pathOf (file)) == before) << unreadable.name;

        // The user's first change replaces it with a readable file that holds what this store has,
        // an automatic change that came after the user's included.
        auto* reopened = settings.store.getCommonSettings (true);
        reopened->setValue ("sizeRatio", 0.5);
        {
            const QBSettingsFile::AutomaticChanges notTheUsers (reopened);
            reopened->setValue ("windowX", 279);
        }
        EXPECT_TRUE (reopened->saveIfNeeded()) << unreadable.name;
        EXPECT_FALSE (reopened->isKeepingUnreadableFile()) << unreadable.name;

        juce::PropertiesFile onDisk (settings.options());
        EXPECT_TRUE (onDisk.isValidFile()) << unreadable.name;
        EXPECT_EQ (onDisk.getAllProperties().size(), 2) << unreadable.name;
        EXPECT_EQ (onDisk.getValue ("sizeRatio"), "0.5") << unreadable.name;
        EXPECT_EQ (onDisk.getValue ("windowX"), "279") << unreadable.name;
    }
}

TEST (SettingsFile, AnUpdateAnswerIsNoChangeOfTheUsersButClosingTheNoticeIs)
{
    testing_support::LocalHttpServer server (testing_support::LocalHttpServer::Response::json (R"({"linux":"1.0.2"})"));
    TemporarySettings settings;
    const auto file = settingsFileOf (settings);
    const auto [name, text] = testing_support::hostileSettingsFiles().front();
    file.replaceWithData (text.data(), text.size());

    QBUpdateManager manager (&settings.store);
    manager.checkForUpdates (juce::URL (server.url()));
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return (int) manager.updateStatus.getValue() == 2; }));

    EXPECT_TRUE (settings.store.getCommonSettings (true)->getBoolValue (QBUpdateManager::notificationKey));
    EXPECT_EQ (file.loadFileAsString().toStdString(), text) << name;

    manager.setSeen();
    EXPECT_EQ (settings.boolOnDisk (QBUpdateManager::notificationKey), false);
}

TEST (SettingsFile, WritesAFileThatJucesPropertiesFileReadsAsTheStoreHoldsIt)
{
    TemporarySettings settings;
    const auto file = settingsFileOf (settings);

    // A fresh installation: the folder is created with the file.
    settings.folder.deleteRecursively();
    auto* opened = settings.store.getCommonSettings (true);
    opened->setValue ("sizeRatio", (double) 0.4f);
    opened->setValue ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\"><MIDIINPUT name=\"Keys\"/></DEVICESETUP>");
    opened->setValue ("text", juce::String (juce::CharPointer_UTF8 ("\"quoted\" & <angled> \xe2\x98\x95")));
    ASSERT_TRUE (opened->saveIfNeeded());

    juce::PropertiesFile onDisk (settings.options());
    ASSERT_TRUE (onDisk.isValidFile());
    EXPECT_EQ (onDisk.getAllProperties(), opened->getAllProperties());
    EXPECT_EQ (onDisk.getValue ("sizeRatio"), "0.4000000059604645");
    ASSERT_NE (onDisk.getXmlValue ("audioSetup"), nullptr);
    EXPECT_EQ (onDisk.getXmlValue ("audioSetup")->getChildByName ("MIDIINPUT")->getStringAttribute ("name"), "Keys");
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n"));

    // Another store on the same file reads the same values.
    QBSettingsStore other;
    other.setStorageParameters (settings.options());
    EXPECT_EQ (other.getCommonSettings (true)->getAllProperties(), opened->getAllProperties());
}
