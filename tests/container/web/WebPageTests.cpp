/*
 * Checks how web page and manifest addresses are built and guarded. QBWebPage::open forms a page
 * address on the web host and passes it on, which a RecordingBrowser collects in its opened list.
 * QBWebAddresses decides which web hosts may open and which manifest URLs may be fetched, and
 * ScopedHost applies a host setter within one test. The last test runs the default launcher
 * against a script named xdg-open placed first on the PATH, to see exactly what arguments it
 * receives.
 */
#include <gtest/gtest.h>

#include "container/web/QBWebAddresses.h"
#include "container/web/QBWebPage.h"
#include "tests/support/RecordingBrowser.h"
#include "tests/support/TestProcessing.h"

#include <cstdlib>

using testing_support::RecordingBrowser;
using testing_support::ScopedHost;
using Page = QBWebAddresses::Page;

TEST (WebPage, EachPageOpensAtItsFixedAddressOnTheWebHost)
{
    RecordingBrowser browser;

    EXPECT_TRUE (QBWebPage::open (Page::manual));
    EXPECT_TRUE (QBWebPage::open (Page::downloads));

    const auto host = QBWebAddresses::defaultWebHost();
    // Two pages give two addresses in call order: the manual under /manuals/nimbra and downloads
    // under /downloads, both on the default web host.
    EXPECT_EQ (browser.opened, (std::vector<juce::String> { host + "/manuals/nimbra", host + "/downloads" }));
}

TEST (WebPage, TheManifestAddressIsOnTheUpdateHost)
{
    const ScopedHost host (QBWebAddresses::setUpdateHost, "https://updates.example.com:8443");
    // toString(true) keeps the path; the port given with the host carries over into the manifest
    // address.
    EXPECT_EQ (QBWebAddresses::manifestUrl().toString (true), "https://updates.example.com:8443/NIMBRAcurrentVersion.json");
}

namespace
{
struct HostCase
{
    const char* name;
    const char* host;
    bool opens;
};

// Only the https scheme with a plain host and an optional valid port opens; credentials, paths,
// queries, blanks, shell characters, a leading dash and a port above 65535 are all refused.
const HostCase webHostCases[] = {
    { "AnHttpsHostOpens", "https://quillbird.com", true },
    { "AHostWithAPortOpens", "https://quillbird.com:8443", true },
    { "PlainHttpIsRefused", "http://quillbird.com", false },
    { "AnotherSchemeIsRefused", "file://quillbird.com", false },
    { "CredentialsAreRefused", "https://user@quillbird.com", false },
    { "APathInTheHostIsRefused", "https://quillbird.com/x", false },
    { "AQueryIsRefused", "https://quillbird.com?x=1", false },
    { "BlanksAreRefused", "https://quill bird.com", false },
    { "ShellTextIsRefused", "https://quillbird.com\";touch /tmp/x;\"", false },
    { "CommandSubstitutionIsRefused", "https://$(reboot).com", false },
    { "AnOptionLikeHostIsRefused", "https://-quillbird.com", false },
    { "ABadPortIsRefused", "https://quillbird.com:99999", false },
    { "AnEmptyHostIsRefused", "https://", false },
};

void PrintTo (const HostCase& c, std::ostream* os) { *os << c.name; }

class WebHostSetting : public ::testing::TestWithParam<HostCase> {};
} // namespace

TEST_P (WebHostSetting, OpensOnlyAPlainHttpsHost)
{
    const auto& c = GetParam();
    const ScopedHost host (QBWebAddresses::setWebHost, c.host);
    RecordingBrowser browser;

    EXPECT_EQ (QBWebPage::open (Page::manual), c.opens);
    // A refused host must also reach no browser, not just make open return false.
    EXPECT_EQ (browser.opened.size(), c.opens ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P (WebPage, WebHostSetting, ::testing::ValuesIn (webHostCases),
                          [] (const auto& info) { return std::string (info.param.name); });

namespace
{
struct ManifestUrlCase
{
    const char* name;
    const char* url;
    bool allowed;
};

// Plain HTTP passes only when the host itself is a loopback name or address; loopback text as
// userinfo or as the prefix of another domain does not count.
const ManifestUrlCase manifestUrlCases[] = {
    { "HttpsAnywhere", "https://quillbird.com/NIMBRAcurrentVersion.json", true },
    { "HttpFromTheLoopbackAddress", "http://127.0.0.1:8080/NIMBRAcurrentVersion.json", true },
    { "HttpFromLocalhost", "http://localhost:8080/NIMBRAcurrentVersion.json", true },
    { "HttpFromTheIPv6Loopback", "http://[::1]:8080/NIMBRAcurrentVersion.json", true },
    { "HttpFromElsewhere", "http://quillbird.com/NIMBRAcurrentVersion.json", false },
    { "HttpWithLoopbackCredentials", "http://127.0.0.1@quillbird.com/NIMBRAcurrentVersion.json", false },
    { "HttpFromALoopbackLookalike", "http://127.0.0.1.example.com/NIMBRAcurrentVersion.json", false },
    { "AnotherScheme", "ftp://quillbird.com/NIMBRAcurrentVersion.json", false },
    { "ALocalFile", "file:///etc/passwd", false },
};

void PrintTo (const ManifestUrlCase& c, std::ostream* os) { *os << c.name; }

class ManifestUrlRule : public ::testing::TestWithParam<ManifestUrlCase> {};
} // namespace

TEST_P (ManifestUrlRule, AllowsOnlyHttpsOrHttpFromThisMachine)
{
    EXPECT_EQ (QBWebAddresses::isAllowedManifestUrl (juce::URL (GetParam().url)), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P (WebPage, ManifestUrlRule, ::testing::ValuesIn (manifestUrlCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// The default launcher hands the address to xdg-open as one argument: a stand-in xdg-open on the
// PATH records what it receives, and nothing in the address is interpreted by a shell.
TEST (WebPage, TheBrowserIsStartedWithTheAddressAsItsOnlyArgument)
{
    // A fresh Uuid in the folder name keeps separate runs from sharing the script or its record.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("nimbra-xdg-" + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory());
    const auto record = folder.getChildFile ("arguments");
    const auto marker = folder.getChildFile ("shell-ran");
    const auto script = folder.getChildFile ("xdg-open");
    // The script writes each argument it gets on its own line into record, so an address split
    // into several arguments would show up as several lines.
    script.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.getFullPathName() + "'\n",
                          false, false, "\n");
    ASSERT_TRUE (script.setExecutePermission (true));

    const juce::String previousPath (std::getenv ("PATH"));
    // Prepended so this xdg-open is found first; PATH is restored straight after the launch,
    // before any ASSERT could return early.
    setenv ("PATH", (folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);

    // The address holds a blank, a semicolon and a $( ) substitution, each of which would create
    // marker if a shell read it.
    const auto address = "https://quillbird.com/a b;touch '" + marker.getFullPathName() + "'$(touch '" + marker.getFullPathName() + "')";
    const bool started = QBWebPage::launchDefaultBrowser (address);
    setenv ("PATH", previousPath.toRawUTF8(), 1);

    ASSERT_TRUE (started);
    // The launch may return before the script has written anything, so the test waits for the
    // record file to have content.
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return record.existsAsFile() && record.getSize() > 0; }));
    EXPECT_EQ (record.loadFileAsString(), address + "\n");
    EXPECT_FALSE (marker.exists());

    folder.deleteRecursively();
}
