#pragma once

#include <juce_core/juce_core.h>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

// The built LV2 plug-in called through its exported descriptor, as a C host such as Audacity or
// jalv calls it, with features and options made by hand. For the host-test program.
namespace testing_support
{
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const auto [it, inserted] = urids.emplace (uri, (LV2_URID) urids.size() + 1);
        return it->second;
    }

    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };

private:
    std::map<std::string, LV2_URID> urids;
};

// One whole number in an option's value, in the width and atom type a host chose.
struct WholeNumber
{
    const char* key;
    const char* type;
    uint32_t size;
    int64_t value;
};

// A host: its URID map, its features and options, and an instance made with them. Options are
// whole numbers (block lengths), in whatever width and atom type the host chose.
class DirectLV2Host
{
public:
    explicit DirectLV2Host (const std::vector<WholeNumber>& numbers)
    {
        library.open (NIMBRA_LV2_BINARY);
        auto* entry = reinterpret_cast<const LV2_Descriptor* (*) (uint32_t)> (library.getFunction ("lv2_descriptor"));
        descriptor = entry != nullptr ? entry (0) : nullptr;

        storage.reserve (numbers.size());

        for (const auto& number : numbers)
        {
            storage.push_back (number.value);
            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids.map (number.key), number.size, urids.map (number.type), &storage.back() });
        }

        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
    }

    ~DirectLV2Host()
    {
        if (instance != nullptr)
            descriptor->cleanup (instance);
    }

    bool instantiate (double sampleRate = 48000.0)
    {
        if (descriptor == nullptr)
            return false;

        const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
        const LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, options.data() };
        const LV2_Feature* features[] { &mapFeature, &bounded, &optionsFeature, nullptr };

        instance = descriptor->instantiate (descriptor, sampleRate, NIMBRA_LV2_BUNDLE, features);
        return instance != nullptr;
    }

    // Runs one block of a quiet tone through the instance and returns both output channels.
    std::vector<std::vector<float>> run (int numSamples)
    {
        std::vector<std::vector<float>> in (2, std::vector<float> ((size_t) numSamples));
        std::vector<std::vector<float>> out (2, std::vector<float> ((size_t) numSamples, NAN));

        for (int i = 0; i < numSamples; ++i)
            in[0][(size_t) i] = in[1][(size_t) i] = 0.25f * std::sin (0.05f * (float) i);

        LV2_Atom_Sequence events { { sizeof (LV2_Atom_Sequence_Body), urids.map (LV2_ATOM__Sequence) }, { 0, 0 } };
        std::vector<char> reports (65536);
        auto* reportsAtom = reinterpret_cast<LV2_Atom*> (reports.data());
        reportsAtom->size = (uint32_t) (reports.size() - sizeof (LV2_Atom));
        reportsAtom->type = urids.map (LV2_ATOM__Chunk);
        float isFreeWheeling = 0.0f, isEnabled = 1.0f;

        descriptor->connect_port (instance, audioIn1, in[0].data());
        descriptor->connect_port (instance, audioIn2, in[1].data());
        descriptor->connect_port (instance, audioOut1, out[0].data());
        descriptor->connect_port (instance, audioOut2, out[1].data());
        descriptor->connect_port (instance, eventsIn, &events);
        descriptor->connect_port (instance, eventsOut, reports.data());
        descriptor->connect_port (instance, latency, &reportedLatency);
        descriptor->connect_port (instance, freeWheeling, &isFreeWheeling);
        descriptor->connect_port (instance, enabled, &isEnabled);

        descriptor->activate (instance);
        descriptor->run (instance, (uint32_t) numSamples);
        descriptor->deactivate (instance);
        return out;
    }

    UridMap urids;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle instance = nullptr;
    float reportedLatency = -1.0f;

private:
    // Port indices as JUCE's client lays them out: audio inputs, audio outputs, then the control
    // ports (dsp.ttl).
    enum Port : uint32_t { audioIn1, audioIn2, audioOut1, audioOut2, eventsIn, eventsOut, latency, freeWheeling, enabled };

    juce::DynamicLibrary library;
    std::vector<int64_t> storage;
    std::vector<LV2_Options_Option> options;
};
} // namespace testing_support
