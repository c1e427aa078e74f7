#include <gtest/gtest.h>

#include "tests/support/ElfSymbols.h"

// A shipped plug-in binary exports its format's entry points and nothing else: anything more
// (engine code, resource catalogues, library templates) could be resolved against another plug-in
// loaded into the same host process. And it carries no plug-in host: JUCE's VST3 and LV2 hosting
// (with the lilv, serd, sord and sratom libraries) belongs to the test programs.

namespace
{
struct ShippedBinary
{
    const char* format;
    const char* path;
    std::set<std::string> entryPoints;
};

void PrintTo (const ShippedBinary& binary, std::ostream* stream) { *stream << binary.format; }

class ShippedBinaries : public ::testing::TestWithParam<ShippedBinary> {};
} // namespace

TEST_P (ShippedBinaries, ExportOnlyTheirFormatsEntryPoints)
{
    const auto& binary = GetParam();
    EXPECT_EQ (testing_support::exportedSymbols (binary.path), binary.entryPoints) << binary.path;
}

TEST_P (ShippedBinaries, CarryNoPluginHost)
{
    const auto symbols = testing_support::allDefinedSymbols (GetParam().path);
    ASSERT_FALSE (symbols.empty()) << "the build does not strip the binaries, so their symbols can be read";

    for (const auto& symbol : symbols)
        for (const char* hostPart : { "lilv_", "serd_", "sord_", "sratom_", "VST3PluginFormat", "LV2PluginFormat" })
            EXPECT_EQ (symbol.find (hostPart), std::string::npos) << symbol;
}

INSTANTIATE_TEST_SUITE_P (Formats, ShippedBinaries,
                          ::testing::Values (ShippedBinary { "VST3", NIMBRA_VST3_BINARY,
                                                             { "GetPluginFactory", "ModuleEntry", "ModuleExit" } },
                                             ShippedBinary { "LV2", NIMBRA_LV2_BINARY,
                                                             { "lv2_descriptor", "lv2ui_descriptor" } }),
                          [] (const auto& info) { return std::string (info.param.format); });
