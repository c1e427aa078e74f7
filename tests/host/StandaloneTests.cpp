#include <gtest/gtest.h>

#include "tests/support/HostileInputs.h"

#include <juce_data_structures/juce_data_structures.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

// The built Standalone application, started as a user starts it, with a home folder of its own:
// its settings file (~/.config/QB Nimbra.settings) is outside input that it reads at launch.

namespace
{
// Far beyond a launch on a loaded machine; a launch that hangs never gets there.
constexpr auto launchDeadline = std::chrono::seconds (60);

// The peak memory a launch may take: far below what inflating a hostile settings file takes (over
// 1.2 GiB). AddressSanitizer's shadow memory and quarantine about double what a launch takes.
#if defined(__SANITIZE_ADDRESS__)
constexpr long memoryBoundMiB = 1024;
#else
constexpr long memoryBoundMiB = 512;
#endif

// A running Standalone application with a home of its own; killed if the test leaves it running.
class StandaloneProcess
{
public:
    explicit StandaloneProcess (const juce::File& home)
    {
        std::vector<std::string> environment;

        for (auto** entry = environ; *entry != nullptr; ++entry)
        {
            const std::string variable (*entry);

            if (variable.rfind ("HOME=", 0) != 0 && variable.rfind ("XDG_CONFIG_HOME=", 0) != 0)
                environment.push_back (variable);
        }

        environment.push_back ("HOME=" + home.getFullPathName().toStdString());
        environment.push_back ("XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName().toStdString());

        std::vector<char*> environmentPointers;
        for (auto& variable : environment)
            environmentPointers.push_back (variable.data());
        environmentPointers.push_back (nullptr);

        std::string binary (NIMBRA_STANDALONE_BINARY);
        char* arguments[] { binary.data(), nullptr };

        if (posix_spawn (&pid, binary.c_str(), nullptr, nullptr, arguments, environmentPointers.data()) != 0)
            pid = -1;
    }

    ~StandaloneProcess()
    {
        if (pid > 0 && ! exitStatus.has_value())
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    bool started() const { return pid > 0; }

    // The process's top-level window, once it is shown; 0 until the deadline passes without one.
    Window waitForWindow (Display* display)
    {
        const auto end = std::chrono::steady_clock::now() + launchDeadline;

        while (std::chrono::steady_clock::now() < end && ! hasExited())
        {
            if (const auto window = shownWindow (display))
                return window;

            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }

        return 0;
    }

    // Asks the window to close, as the window manager does for the user's close button.
    static void close (Display* display, Window window)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display, window, False, NoEventMask, &event);
        XFlush (display);
    }

    // The exit status once the process has ended; empty when it runs past the deadline.
    std::optional<int> waitForExit()
    {
        const auto end = std::chrono::steady_clock::now() + launchDeadline;

        while (std::chrono::steady_clock::now() < end && ! hasExited())
            std::this_thread::sleep_for (std::chrono::milliseconds (50));

        return exitStatus;
    }

    long peakMemoryMiB() const { return peakKiB / 1024; }

private:
    bool hasExited()
    {
        if (exitStatus.has_value())
            return true;

        int status = 0;
        rusage usage {};

        if (wait4 (pid, &status, WNOHANG, &usage) != pid)
            return false;

        exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        peakKiB = usage.ru_maxrss;
        return true;
    }

    Window shownWindow (Display* display) const
    {
        const auto pidAtom = XInternAtom (display, "_NET_WM_PID", False);
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;

        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
            return 0;

        for (unsigned int i = 0; i < count && found == 0; ++i)
        {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, remaining = 0;
            unsigned char* data = nullptr;

            if (XGetWindowProperty (display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                    &remaining, &data) == Success && data != nullptr)
            {
                XWindowAttributes attributes {};
                const bool ours = items == 1 && (pid_t) *reinterpret_cast<unsigned long*> (data) == pid;

                if (ours && XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                    found = children[i];

                XFree (data);
            }
        }

        if (children != nullptr)
            XFree (children);

        return found;
    }

    pid_t pid = -1;
    std::optional<int> exitStatus;
    long peakKiB = 0;
};

std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return std::string (static_cast<const char*> (data.getData()), data.getSize());
}

struct Home
{
    Home() { folder.getChildFile (".config").createDirectory(); }
    ~Home() { folder.deleteRecursively(); }

    juce::File settingsFile() const { return folder.getChildFile (".config").getChildFile ("QB Nimbra.settings"); }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                  .getChildFile ("standalone-" + juce::Uuid().toString());
};

class Standalone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display = XOpenDisplay (nullptr);

        // Tests running side by side open and close windows on the same display: one listed among
        // the root's children may be gone when its properties are read. The test host lets such
        // errors pass (support/HostXErrors.cpp) instead of ending, which would leave the
        // application it started running.
        if (display == nullptr)
            GTEST_SKIP() << "no display";
    }

    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    // Starts the application over the settings file's text, waits for its window and closes it
    // as the user does; the file's bytes afterwards.
    std::string launchAndClose (const std::string& name, const std::optional<std::string>& settingsText)
    {
        const Home home;

        if (settingsText.has_value())
            home.settingsFile().replaceWithData (settingsText->data(), settingsText->size());

        StandaloneProcess application (home.folder);
        EXPECT_TRUE (application.started()) << name;

        const auto window = application.waitForWindow (display);
        EXPECT_NE (window, 0u) << name << ": no window";

        if (window != 0)
            StandaloneProcess::close (display, window);

        EXPECT_EQ (application.waitForExit(), std::optional<int> (0)) << name;
        EXPECT_LT (application.peakMemoryMiB(), memoryBoundMiB) << name;
        return bytesOf (home.settingsFile());
    }

    Display* display = nullptr;
};
} // namespace

TEST_F (Standalone, AnUnreadableSettingsFileOpensTheWindowAndIsLeftAsItWas)
{
    for (const auto& [name, text] : testing_support::hostileSettingsFiles())
        EXPECT_TRUE (launchAndClose (name, text) == text) << name;
}

TEST_F (Standalone, ClosingTheWindowStoresTheSessionAsJucesApplicationDoes)
{
    for (const std::optional<std::string> before : { std::optional<std::string>(), std::optional<std::string> (testing_support::settingsDocument()) })
    {
        const auto name = before.has_value() ? "over a readable file" : "without a file";
        const auto after = launchAndClose (name, before);

        const juce::TemporaryFile copy (".settings");
        copy.getFile().replaceWithData (after.data(), after.size());
        juce::PropertiesFile stored (copy.getFile(), {});
        ASSERT_TRUE (stored.isValidFile()) << name << "\n" << after;
        const auto& values = stored.getAllProperties();

        for (const auto* key : { "filterState", "audioSetup", "shouldMuteInput", "windowX", "windowY" })
            EXPECT_TRUE (values.containsKey (key)) << name << ": " << key;

        // The plug-in's state, which the application starts with next time: a state blob.
        juce::MemoryBlock state;
        ASSERT_TRUE (state.fromBase64Encoding (values["filterState"])) << name;
        ASSERT_GT (state.getSize(), 8u) << name;
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (state.getData()), 0x21324356u) << name;

        if (before.has_value())
            EXPECT_EQ (values["sizeRatio"], "0.5") << name << ": the keys the application does not know stay";
    }
}

// The application keeps the plug-in's state in the settings file as JUCE's text form: the byte
// count, a dot, six bits per character. A damaged count ("-429" made JUCE allocate without bound)
// leaves the state out: the window opens, and closing stores the plug-in's state anew.
TEST_F (Standalone, AStoredStateWithADamagedByteCountIsLeftOutAndTheWindowOpens)
{
    const auto after = launchAndClose ("a damaged count", testing_support::settingsDocument ("  <VALUE name=\"filterState\" val=\"-429.ABCDEFGH\"/>\n"));

    const juce::TemporaryFile copy (".settings");
    copy.getFile().replaceWithData (after.data(), after.size());
    juce::PropertiesFile stored (copy.getFile(), {});
    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (stored.getValue ("filterState"))) << after;
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (state.getData()), 0x21324356u) << after;
}
