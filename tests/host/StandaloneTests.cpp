#include <gtest/gtest.h>

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

// The built Standalone application, started as a user starts it, with its own settings file.

namespace
{
// Whether a window with this title stands on the display's desktop.
bool windowIsShown (const char* title)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    bool found = false;

    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count && ! found; ++i)
        {
            // JUCE sets the title as UTF-8 text, which XFetchName does not return.
            XTextProperty name {};

            if (XGetWMName (display, children[i], &name) != 0 && name.value != nullptr)
            {
                found = std::strcmp (reinterpret_cast<const char*> (name.value), title) == 0;
                XFree (name.value);
            }
        }

        XFree (children);
    }

    XCloseDisplay (display);
    return found;
}
} // namespace

// The Standalone keeps the plug-in's state in its settings file as JUCE's text form (the byte
// count, a dot, the bytes). A damaged count ended the application at every launch; now the state
// is left out and the application opens.
TEST (Standalone, OpensWhenTheStateItStoredHasADamagedByteCount)
{
    const auto home = juce::File ("~").getChildFile ("standalone-home");
    home.deleteRecursively();
    ASSERT_TRUE (home.getChildFile (".config").createDirectory());
    ASSERT_TRUE (home.getChildFile (".config/QB Nimbra.settings")
                     .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                       "  <VALUE name=\"filterState\" val=\"-429.ABCDEFGH\"/>\n</PROPERTIES>\n"));

    juce::ChildProcess application;
    ASSERT_TRUE (application.start (juce::StringArray { "env", "HOME=" + home.getFullPathName(), NIMBRA_STANDALONE_BINARY },
                                    juce::ChildProcess::wantStdErr));

    // It opens its window within moments; the deadline only keeps a broken build from hanging.
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    bool shown = false;

    while (application.isRunning() && ! shown && juce::Time::getMillisecondCounter() < deadline)
    {
        shown = windowIsShown ("QB Nimbra");
        juce::Thread::sleep (100);
    }

    const bool stillRunning = application.isRunning();
    application.kill();

    EXPECT_TRUE (shown && stillRunning) << (stillRunning ? "no window" : "the application ended: " + application.readAllProcessOutput());
    home.deleteRecursively();
}
