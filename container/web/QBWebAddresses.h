#pragma once

#include <juce_core/juce_core.h>

// The maker's two hosts and every address the plug-in builds from them: the update manifest and
// the web pages it opens in the browser.
//
// The hosts are build settings (NIMBRA_UPDATE_HOST, NIMBRA_WEB_HOST); a test may point them
// elsewhere for the rest of its process. A host is written as scheme and authority, without a
// path: "https://quillbird.com", "http://127.0.0.1:8080".
namespace QBWebAddresses
{
// The hosts compiled into this build.
juce::String defaultUpdateHost();
juce::String defaultWebHost();

// The hosts in effect: the compiled-in ones unless a test has replaced them.
juce::String updateHost();
juce::String webHost();

// Replace a host for this process (tests only); each returns the host it replaces.
juce::String setUpdateHost (const juce::String& host);
juce::String setWebHost (const juce::String& host);

// The manifest of the update check on the update host.
inline constexpr const char* manifestPath = "/NIMBRAcurrentVersion.json";
juce::URL manifestUrl();

// The pages opened in the browser, on the web host.
enum class Page
{
    manual,
    downloads
};

juce::String pathOf (Page page);
juce::String addressOf (Page page);

// 127.0.0.1, ::1 (bare or in brackets) and localhost: the machine itself.
bool isLoopbackHost (const juce::String& hostName);

// A host setting made only of a scheme, a plain host name or IP address and an optional port:
// nothing that could carry a path, credentials, a query or characters a program might interpret.
bool isPlainHost (const juce::String& host);

// The update check reads only HTTPS, or plain HTTP from this machine itself (a test server).
bool isAllowedManifestUrl (const juce::URL& url);

// A page may be opened only at its fixed address over HTTPS on a plain web host.
bool isAllowedPageAddress (const juce::String& address);
} // namespace QBWebAddresses
