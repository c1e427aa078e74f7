#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/support/HostState.h"
#include "tests/support/HostedEditor.h"
#include "tests/support/TestProcessing.h"

#include <cstdlib>
#include <memory>

// Loading the built VST3 and LV2 plug-ins through JUCE's own hosting. For the host-test program,
// which has its own JUCE with hosting.
namespace testing_support
{
inline juce::File vst3Bundle()
{
    // .../QBNimbra.vst3/Contents/x86_64-linux/QBNimbra.so
    return juce::File (NIMBRA_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

inline std::unique_ptr<juce::AudioPluginInstance> loadVST3 (double rate = 48000.0, int block = 512)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, vst3Bundle().getFullPathName());

    if (found.isEmpty())
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], rate, block, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

inline std::unique_ptr<juce::AudioPluginInstance> loadLV2 (double rate = 48000.0, int block = 512)
{
    // The world the format reads is the built bundle's folder alone: this program's JUCE takes
    // LV2_PATH as its whole search path (cmake/juce/HostLV2SearchPath.cmake), and reading every bundle
    // installed on the machine took seconds for each load.
    const auto folder = juce::File (NIMBRA_LV2_BUNDLE).getParentDirectory().getFullPathName();
    setenv ("LV2_PATH", folder.toRawUTF8(), 1);

    juce::LV2PluginFormat format;
    const auto uris = format.searchPathsForPlugins (juce::FileSearchPath (folder), true, false);

    for (const auto& uri : uris)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, uri);

        if (! found.isEmpty() && found[0]->name == "QB Nimbra")
        {
            juce::String error;
            auto instance = format.createInstanceFromDescription (*found[0], rate, block, error);
            EXPECT_TRUE (error.isEmpty()) << error;
            return instance;
        }
    }

    return {};
}

inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (64) == name)
            return parameter;

    return nullptr;
}
} // namespace testing_support
