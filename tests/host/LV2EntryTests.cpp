#include <gtest/gtest.h>

#include "tests/support/DirectLV2Host.h"

#include <lv2/state/state.h>

#include <sys/resource.h>

#include <cmath>
#include <string>

// The built LV2 plug-in called through its exported descriptor, as a C host calls it, with
// features and options made by hand (support/DirectLV2Host.h): hosts pass what JUCE's own hosting
// never produces.

namespace
{
using testing_support::DirectLV2Host;
using testing_support::WholeNumber;

struct OptionShape
{
    const char* name;
    const char* host;
    std::vector<WholeNumber> numbers;
    int blockToRun;
};

void PrintTo (const OptionShape& shape, std::ostream* os) { *os << shape.host; }

class LV2OptionShapes : public ::testing::TestWithParam<OptionShape> {};
} // namespace

TEST_P (LV2OptionShapes, InstantiateAndPlayWhateverShapeTheHostGivesTheBlockLength)
{
    const auto& shape = GetParam();
    DirectLV2Host host (shape.numbers);
    ASSERT_NE (host.descriptor, nullptr);
    ASSERT_TRUE (host.instantiate()) << shape.host;

    const auto out = host.run (shape.blockToRun);

    for (const auto& channel : out)
        for (auto sample : channel)
            ASSERT_TRUE (std::isfinite (sample) && std::abs (sample) <= 1.0f) << sample;

    // 2 ms at 48 kHz, as every host learns it from the latency port.
    EXPECT_EQ (host.reportedLatency, 96.0f);
}

INSTANTIATE_TEST_SUITE_P (
    Hosts, LV2OptionShapes,
    ::testing::Values (
        OptionShape { "JalvAndArdour", "jalv and Ardour: a 4-byte atom:Int",
                      { { LV2_BUF_SIZE__minBlockLength, LV2_ATOM__Int, 4, 1 },
                        { LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, 4, 1024 },
                        { LV2_BUF_SIZE__nominalBlockLength, LV2_ATOM__Int, 4, 512 } },
                      1024 },
        OptionShape { "Audacity", "Audacity 3.2: an 8-byte atom:Int",
                      { { LV2_BUF_SIZE__minBlockLength, LV2_ATOM__Int, 8, 1 },
                        { LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, 8, 8192 } },
                      8192 },
        OptionShape { "EightByteLong", "an 8-byte atom:Long", { { LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Long, 8, 256 } }, 256 },
        OptionShape { "OnlyNominal", "only a nominal length", { { LV2_BUF_SIZE__nominalBlockLength, LV2_ATOM__Int, 4, 128 } }, 128 },
        OptionShape { "NoLength", "no length at all", {}, 512 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
namespace
{
// The state string that a host hands back under the plug-in's key, for the restore call.
struct StoredState
{
    LV2_URID key;
    std::string text;
    LV2_URID type;
};

const void* retrieveStoredState (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    const auto& stored = *static_cast<const StoredState*> (handle);

    if (key != stored.key)
        return nullptr;

    *size = stored.text.size() + 1;
    *type = stored.type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return stored.text.c_str();
}

// How much address space the process holds now.
rlim_t addressSpaceInUse()
{
    return (rlim_t) juce::File ("/proc/self/statm").loadFileAsString().upToFirstOccurrenceOf (" ", false, false).getLargeIntValue()
         * (rlim_t) sysconf (_SC_PAGESIZE);
}

// In a process of its own: instantiates the plug-in, limits the address space and has it restore a
// well-formed state of 48 MB, more than the space left. Exits with 0 when the restore reports an
// error.
[[noreturn]] void restoreALargeStateWithLittleMemoryLeft()
{
    DirectLV2Host host ({ { LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, 4, 512 } });

    if (! host.instantiate())
        std::_Exit (2);

    const auto* state = static_cast<const LV2_State_Interface*> (host.descriptor->extension_data (LV2_STATE__interface));

    if (state == nullptr)
        std::_Exit (3);

    constexpr size_t characters = 64u << 20;
    StoredState stored { host.urids.map ("https://quillbird.com/plugins/nimbra:StateString"),
                         std::to_string (characters / 4 * 3) + "." + std::string (characters, 'A'),
                         host.urids.map (LV2_ATOM__String) };

    const rlimit limit { addressSpaceInUse() + (32u << 20), RLIM_INFINITY };
    setrlimit (RLIMIT_AS, &limit);

    const auto status = state->restore (host.instance, retrieveStoredState, &stored, 0, nullptr);
    std::_Exit (status == LV2_STATE_ERR_UNKNOWN ? 0 : 4);
}
} // namespace

// A host that restores a large state while memory runs out gets an error back and goes on: the
// std::bad_alloc stays inside the plug-in.
TEST (LV2Entry, RunningOutOfMemoryWhileRestoringFailsTheRestoreInsteadOfEndingTheHost)
{
   #if defined (__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit this test sets";
   #endif

    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (restoreALargeStateWithLittleMemoryLeft(), ::testing::ExitedWithCode (0), "");
}

// An LV2 host learns the plug-in's values from what it reports: all of them after preparation,
// and afterwards only what changed inside the plug-in. What the host sets itself, as automation
// does in every block, is not reported back; a host may take such reports as changes of its
// project (Ardour marks the session modified for each).
TEST (LV2Entry, ValuesTheHostSetsAreNotReportedBack)
{
    DirectLV2Host host ({ { LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, 4, 512 } });
    ASSERT_TRUE (host.instantiate());

    host.run (512);
    EXPECT_EQ (host.reports.size(), 7u) << "every value, once, after preparation";

    const std::string plugin = "https://quillbird.com/plugins/nimbra:";

    for (int block = 0; block < 20; ++block)
    {
        const float position = (float) block / 20.0f;
        host.run (512, { { plugin + "KNOB4", position }, { plugin + "WHEEL", 1.0f - position }, { plugin + "SWITCH", 0.3f } });

        EXPECT_TRUE (host.reports.empty()) << "block " << block << ": " << host.reports.front();
    }
}
