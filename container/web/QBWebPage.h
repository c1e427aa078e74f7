#pragma once

#include "container/web/QBWebAddresses.h"

#include <functional>

// Opens the maker's web pages in the user's default browser.
//
// Only the fixed page addresses on the web host are ever opened, and the browser is started with
// an argument list, never through a shell, so no text reaches a command interpreter. Everything
// goes through one launcher, which a test replaces so that no browser starts.
namespace QBWebPage
{
using Launcher = std::function<bool (const juce::String& address)>;

// Opens the page; false when its address is refused or the launcher fails.
bool open (QBWebAddresses::Page page);

// Replaces the launcher for this process (tests); returns the one it replaces.
Launcher setLauncher (Launcher launcher);

// The default launcher: starts "xdg-open" with the address as its one argument, in a session of
// its own, without waiting for it.
bool launchDefaultBrowser (const juce::String& address);
} // namespace QBWebPage
