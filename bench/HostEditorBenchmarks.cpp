#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/support/BareDisplay.h"
#include "tests/support/HostState.h"
#include "tests/support/HostedEditor.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestProcessing.h"
#include "tests/support/ScreenPixels.h" // last: Xlib's names

#include <cstdlib>
#include <iostream>

#include <sys/resource.h>

// The built VST3's editor as a host shows it: loaded through JUCE's hosting, the card set by a
// restored host state, the window opened on the desktop at the width asked for. It prints how long
// the plug-in took from the host asking for its editor until its window showed the first picture
// (read back from the X server), and then the share of one core that the whole process used while
// the window stood open untouched, over several fixed intervals, and with the editor closed again
// (the host's and the processor's own share), and how long it takes to open again, three times;
// last, how long the host takes to show a window of the same size with nothing of the plug-in in it.
// Run under a display (xvfb-run), one card and width
// per process, so that the opening is the first in the process:
//
//     nimbra_host_editor_bench --card=3 --width=1200 --seconds=8 --rounds=3
//
// NIMBRA_BENCH_VST3 may name another build's QBNimbra.vst3 bundle to measure instead.

namespace
{
int argument (int argc, char** argv, const std::string& name, int fallback)
{
    for (int i = 1; i < argc; ++i)
        if (std::string (argv[i]).rfind ("--" + name + "=", 0) == 0)
            return std::atoi (argv[i] + name.size() + 3);

    return fallback;
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1e-6
         + (double) usage.ru_stime.tv_sec + (double) usage.ru_stime.tv_usec * 1e-6;
}

long processPageFaults()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// A host's window with nothing in it: filled in one colour (not black, so that the point read back
// tells when it is on the screen).
struct BareHostWindow : juce::Component
{
    BareHostWindow() { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }
};

// Runs the message loop as a host's would: asleep until something is due (a polling loop would
// add hundreds of wake-ups a second of its own to the figures).
void runMessagesFor (double seconds)
{
    testing_support::runSleepingMessageLoop (juce::roundToInt (seconds * 1000.0));
}
} // namespace

int main (int argc, char** argv)
{
    const int card = argument (argc, argv, "card", 1);
    const int width = argument (argc, argv, "width", 720);
    const int seconds = argument (argc, argv, "seconds", 8);
    const int rounds = argument (argc, argv, "rounds", 3);

    // The plug-in keeps its settings in the user's folders: give it a home of its own, holding the
    // window scale asked for.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("nimbra-editor-bench-home");
    home.deleteRecursively();
    const auto settings = home.getChildFile (".config/Application Support/Quillbird/Nimbra/QBNimbra.settings");
    settings.getParentDirectory().createDirectory();
    settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"sizeRatio\" val=\""
                              + juce::String ((double) width / 1800.0, 10) + "\"/>\n</PROPERTIES>\n");
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    testing_support::prepareBareDisplay();
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // A host has its own windows up long before it opens an editor: its desktop (display, visuals,
    // and the theme query that starts a child process) is not part of the editor's opening.
    juce::Desktop::getInstance();

    const char* other = std::getenv ("NIMBRA_BENCH_VST3");
    const auto bundle = other != nullptr && *other != 0
                          ? juce::File (other)
                          : juce::File (NIMBRA_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
    {
        std::cerr << "no plug-in in " << bundle.getFullPathName() << "\n";
        return 1;
    }

    juce::String error;
    auto plugin = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);

    if (plugin == nullptr)
    {
        std::cerr << error << "\n";
        return 1;
    }

    const auto state = testing_support::hostStateWithCard (*plugin, true, card);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    plugin->prepareToPlay (48000.0, 512);

    // A host opens the editor some time after it built the plug-in.
    runMessagesFor (1.0);

    auto* display = XOpenDisplay (nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> window;

    // Shows a window; how long from the start given until it showed its first picture (a point on
    // the screen, which is never black once painted).
    const auto showAndTime = [&] (juce::Component& shown, double since)
    {
        shown.addToDesktop (0);
        shown.setVisible (true);

        double shownMs = -1.0;
        testing_support::pumpMessagesUntil ([&]
        {
            auto* peer = shown.getPeer();

            if (peer == nullptr)
                return false;

            const auto view = testing_support::innermostWindow (display, (::Window) peer->getNativeHandle());

            if (testing_support::pixelAt (display, view, width / 2, width * 3 / 10) == 0)
                return false;

            shownMs = juce::Time::getMillisecondCounterHiRes() - since;
            return true;
        }, 10000);

        return shownMs;
    };

    // Opens the editor: from the host asking for it to its first picture.
    const auto open = [&]
    {
        const auto opening = juce::Time::getMillisecondCounterHiRes();
        window.reset (plugin->createEditorIfNeeded());
        return showAndTime (*window, opening);
    };

    // The time is the X server's and the host's too, and varies by tens of ms between processes on
    // a virtual machine; the process's CPU time and the pages it touched for the first time vary
    // less.
    const auto cpuBeforeOpening = processCpuSeconds();
    const auto faultsBeforeOpening = processPageFaults();
    const auto openedMs = open();
    const auto openingCpuMs = 1000.0 * (processCpuSeconds() - cpuBeforeOpening);
    const auto openingFaults = processPageFaults() - faultsBeforeOpening;
    const auto editorSize = juce::Point<int> (window->getWidth(), window->getHeight());

    std::cout << "card " << card << ", window " << window->getWidth() << " x " << window->getHeight()
              << ": opened in " << juce::String (openedMs, 1) << " ms (" << juce::String (openingCpuMs, 1)
              << " ms of CPU, " << openingFaults << " page faults); idle";

    runMessagesFor (2.0);

    for (int round = 0; round < rounds; ++round)
    {
        const auto cpuBefore = processCpuSeconds();
        const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
        runMessagesFor (seconds);
        const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0;
        std::cout << " " << juce::String (100.0 * (processCpuSeconds() - cpuBefore) / wall, 2) << " %" << std::flush;
    }

    // What the process costs with the editor closed again: the host's and the processor's own
    // share of the figures above.
    testing_support::closeHostedEditor (*plugin, window);
    runMessagesFor (1.0);
    const auto cpuBefore = processCpuSeconds();
    const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
    runMessagesFor (seconds);
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0;
    std::cout << " of one core; closed " << juce::String (100.0 * (processCpuSeconds() - cpuBefore) / wall, 2) << " %; opened again in";

    for (int again = 0; again < 3; ++again)
    {
        std::cout << " " << juce::String (open(), 1) << std::flush;
        runMessagesFor (0.5);
        testing_support::closeHostedEditor (*plugin, window);
        runMessagesFor (0.5);
    }

    // The host's own share of an opening: a window of the same size that the host fills itself
    // (as it fills the black beneath a plug-in's view), read back the same way.
    std::cout << " ms; a bare host window of that size opens in";

    for (int again = 0; again < 3; ++again)
    {
        BareHostWindow bare;
        bare.setSize (editorSize.x, editorSize.y);
        std::cout << " " << juce::String (showAndTime (bare, juce::Time::getMillisecondCounterHiRes()), 1) << std::flush;
        runMessagesFor (0.5);
    }

    std::cout << " ms\n";

    XCloseDisplay (display);
    plugin->releaseResources();
    plugin.reset();
    return 0;
}
