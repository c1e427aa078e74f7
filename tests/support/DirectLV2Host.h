#pragma once

#include <juce_core/juce_core.h>

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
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

    std::string uriOf (LV2_URID urid) const
    {
        for (const auto& [uri, known] : urids)
            if (known == urid)
                return uri;

        return "(unknown)";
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

    // A value for one of the plug-in's parameters, as a host sends it: a patch:Set message.
    struct PropertyValue
    {
        std::string property;   // the parameter's URI
        float value;
    };

    // Runs one block of a quiet tone through the instance, with the given parameter values sent
    // first, and returns both output channels. What the plug-in reported in the block is kept in
    // `reports`.
    std::vector<std::vector<float>> run (int numSamples, const std::vector<PropertyValue>& values = {})
    {
        std::vector<std::vector<float>> in (2, std::vector<float> ((size_t) numSamples));
        std::vector<std::vector<float>> out (2, std::vector<float> ((size_t) numSamples, NAN));

        for (int i = 0; i < numSamples; ++i)
            in[0][(size_t) i] = in[1][(size_t) i] = 0.25f * std::sin (0.05f * (float) i);

        std::vector<uint64_t> events (8192);
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &urids.feature);
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (events.data()), events.size() * sizeof (uint64_t));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);

        for (const auto& [property, value] : values)
        {
            LV2_Atom_Forge_Frame message;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &message, 0, urids.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, urids.map (property.c_str()));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &message);
        }

        lv2_atom_forge_pop (&forge, &sequence);

        std::vector<uint64_t> written (8192);
        auto* writtenAtom = reinterpret_cast<LV2_Atom*> (written.data());
        writtenAtom->size = (uint32_t) (written.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
        writtenAtom->type = urids.map (LV2_ATOM__Chunk);
        float isFreeWheeling = 0.0f, isEnabled = 1.0f;

        descriptor->connect_port (instance, audioIn1, in[0].data());
        descriptor->connect_port (instance, audioIn2, in[1].data());
        descriptor->connect_port (instance, audioOut1, out[0].data());
        descriptor->connect_port (instance, audioOut2, out[1].data());
        descriptor->connect_port (instance, eventsIn, events.data());
        descriptor->connect_port (instance, eventsOut, written.data());
        descriptor->connect_port (instance, latency, &reportedLatency);
        descriptor->connect_port (instance, freeWheeling, &isFreeWheeling);
        descriptor->connect_port (instance, enabled, &isEnabled);

        descriptor->activate (instance);
        descriptor->run (instance, (uint32_t) numSamples);
        descriptor->deactivate (instance);

        reports.clear();
        const auto* reported = reinterpret_cast<const LV2_Atom_Sequence*> (written.data());

        LV2_ATOM_SEQUENCE_FOREACH (reported, event)
        {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            const LV2_Atom* property = nullptr;
            lv2_atom_object_get (object, urids.map (LV2_PATCH__property), &property, 0);

            reports.push_back (urids.uriOf (object->body.otype)
                               + (property != nullptr ? " " + urids.uriOf (reinterpret_cast<const LV2_Atom_URID*> (property)->body) : ""));
        }

        return out;
    }

    // What the plug-in reported in the last block: each message's type and, for a patch:Set, the
    // parameter it sets.
    std::vector<std::string> reports;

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
