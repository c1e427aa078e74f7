#pragma once

#include "container/web/QBWebPage.h"

#include <vector>

namespace testing_support
{
// Stands in for the browser while it lives: every page the plug-in opens is recorded, and no
// browser starts.
class RecordingBrowser
{
public:
    RecordingBrowser()
        : previous (QBWebPage::setLauncher ([this] (const juce::String& address)
                                            {
                                                opened.push_back (address);
                                                return true;
                                            }))
    {
    }

    ~RecordingBrowser() { QBWebPage::setLauncher (previous); }

    std::vector<juce::String> opened;

private:
    QBWebPage::Launcher previous;
};

// Points a host elsewhere while it lives.
class ScopedHost
{
public:
    using Setter = juce::String (*) (const juce::String&);

    ScopedHost (Setter setterToUse, const juce::String& host) : setter (setterToUse), previous (setter (host)) {}
    ~ScopedHost() { setter (previous); }

private:
    Setter setter;
    juce::String previous;
};
} // namespace testing_support
