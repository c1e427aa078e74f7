#include <gtest/gtest.h>

#include "tests/support/DirectLV2Host.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

// The built LV2 bundle's description files, as LV2 hosts read them: checked against the LV2
// schema by lv2_validate, and listed by lilv (the library most LV2 hosts load plug-ins with); and
// how JUCE's helper writes them at build time.

namespace
{
const juce::File bundle (NIMBRA_LV2_BUNDLE);

juce::String run (const juce::StringArray& command)
{
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return "could not start " + command[0];

    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return output;
}

// What lilv lists about the plug-in.
juce::String lv2info()
{
    // lilv learns the plug-in class names from the LV2 core bundles installed in /usr/lib/lv2.
    setenv ("LV2_PATH", (bundle.getParentDirectory().getFullPathName() + ":/usr/lib/lv2").toRawUTF8(), 1);
    return run ({ "lv2info", "https://quillbird.com/plugins/nimbra" });
}
} // namespace

TEST (LV2Description, ValidatesAgainstTheLV2Schema)
{
    juce::StringArray command { "lv2_validate" };

    for (const auto* name : { "manifest.ttl", "dsp.ttl", "ui.ttl" })
        command.add (bundle.getChildFile (name).getFullPathName());

    const auto output = run (command);

    // lv2_validate exits with 0 whatever it finds; its report says what it found.
    EXPECT_TRUE (output.contains ("Found 0 errors")) << output;

    for (const auto& line : juce::StringArray::fromLines (output))
        EXPECT_FALSE (line.startsWith ("error")) << output;
}

TEST (LV2Description, NamesItsClassAndMaker)
{
    const auto output = lv2info();

    auto field = [&output] (const juce::String& name)
    {
        for (const auto& line : juce::StringArray::fromLines (output))
            if (line.trim().startsWith (name + ":"))
                return line.fromFirstOccurrenceOf (":", false, false).trim();

        return juce::String ("(absent)");
    };

    EXPECT_EQ (field ("Name"), "QB Nimbra") << output;
    EXPECT_EQ (field ("Class"), "Modulator Plugin");
    EXPECT_EQ (field ("Author"), "Quillbird");
    EXPECT_EQ (field ("Author Homepage"), "https://quillbird.com");
    EXPECT_EQ (field ("Author Email"), "(absent)") << "no e-mail address is known for the maker";
}

// A host that shows output ports (jalv) draws the latency within the range the port declares.
TEST (LV2Description, TheLatencyPortDeclaresARangeThatHoldsTheLatencyAtEveryRate)
{
    const auto port = lv2info().fromFirstOccurrenceOf ("Symbol:      latency", false, false).upToFirstOccurrenceOf ("Port ", false, false);
    const auto field = [&port] (const char* name) { return port.fromFirstOccurrenceOf (name, false, false).trimStart().getFloatValue(); };
    ASSERT_TRUE (port.contains ("Minimum:") && port.contains ("Maximum:")) << port;

    for (const double rate : { 8000.0, 44100.0, 192000.0, 384000.0 })
    {
        testing_support::DirectLV2Host host ({ { LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, 4, 512 } });
        ASSERT_TRUE (host.instantiate (rate));
        host.run (512);

        EXPECT_GE (host.reportedLatency, field ("Minimum:")) << rate;
        EXPECT_LE (host.reportedLatency, field ("Maximum:")) << rate;
    }
}

// JUCE's helper loads the plug-in after linking and has it describe itself. That reaches no
// network and writes nothing but the description beside the binary: no update check, no user
// folder or settings in the builder's home, no window on the builder's display.
TEST (LV2Description, IsWrittenWithoutTouchingTheBuildersHomeOrAnyConnection)
{
    const auto folder = juce::File ("~").getChildFile ("lv2-description");
    folder.deleteRecursively();
    const auto home = folder.getChildFile ("home");
    const auto binary = folder.getChildFile ("bundle").getChildFile (juce::File (NIMBRA_LV2_BINARY).getFileName());
    ASSERT_TRUE (home.createDirectory());
    ASSERT_TRUE (binary.getParentDirectory().createDirectory());
    ASSERT_TRUE (juce::File (NIMBRA_LV2_BINARY).copyFileTo (binary));

    const auto calls = folder.getChildFile ("calls.log");
    const auto output = run ({ "env", "-u", "XDG_CONFIG_HOME", "HOME=" + home.getFullPathName(),
                               "strace", "-f", "-qq", "-e", "trace=socket,connect", "-o", calls.getFullPathName(),
                               NIMBRA_LV2_HELPER, binary.getFullPathName() });

    for (const auto* name : { "manifest.ttl", "dsp.ttl", "ui.ttl" })
        EXPECT_GT (binary.getSiblingFile (name).getSize(), 0) << name << "\n" << output;

    EXPECT_TRUE (calls.existsAsFile()) << output;
    EXPECT_TRUE (calls.loadFileAsString().isEmpty()) << "the description opened connections:\n" << calls.loadFileAsString();
    EXPECT_FALSE (output.contains ("checkForUpdates")) << output;
    EXPECT_EQ (home.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "the description wrote into the home folder";

    folder.deleteRecursively();
}
