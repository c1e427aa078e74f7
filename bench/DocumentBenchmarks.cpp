#include <benchmark/benchmark.h>

#include "container/presets/QBDocumentReader.h"
#include "container/presets/QBDocumentShape.h"
#include "container/presets/QBPresetManager.h"
#include "container/processor/QBProcessor.h"
#include "source/PluginProcessor.h"

#include <string>

// What the shape check costs before JUCE reads a document from outside: per real state blob, and
// in bytes per second over the largest documents the readers take; and a host's save.

namespace
{
std::string stateText()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters presetName=\"Kingpin\" companyName=\"Quillbird\" "
                       "pluginName=\"QBNimbra\" version=\"0.1.3\" dspSelection=\"3\" presetPath=\"$FACTORY/Kingpin.preset\">";

    for (const char* id : { "BYPASS", "KNOB1", "KNOB2", "KNOB3", "KNOB4", "SWITCH", "WHEEL" })
        text += std::string ("<PARAM id=\"") + id + "\" value=\"0.2979806065559387\"/>";

    return text + "</Parameters>";
}

juce::MemoryBlock blobOf (const std::string& text)
{
    juce::MemoryBlock blob;
    QBProcessor::writeStateBlob (juce::ValueTree::fromXml (*juce::parseXML (juce::String (text))), blob);
    return blob;
}

void shapeCheckOfAStateBlob (benchmark::State& state)
{
    const auto text = stateText();

    for (auto _ : state)
        benchmark::DoNotOptimize (QBDocumentShape::isParameterDocument (text));

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.size());
}

void readingAStateBlob (benchmark::State& state)
{
    const auto blob = blobOf (stateText());

    for (auto _ : state)
        benchmark::DoNotOptimize (QBDocumentReader::readStateBlob (blob.getData(), blob.getSize()));
}

void juceParseOfAStateBlobAlone (benchmark::State& state)
{
    const juce::String text (stateText());

    for (auto _ : state)
        benchmark::DoNotOptimize (juce::parseXML (text));
}

// Nearly 1 MiB: a preset whose values are as long as allowed, which the check walks byte by byte.
void shapeCheckOfTheLargestPreset (benchmark::State& state)
{
    std::string text = "<Parameters>";
    const std::string value (QBDocumentShape::maximumValueLength - 64, 'v');

    while (text.size() + value.size() + 64 < QBDocumentShape::maximumDocumentSize)
        text += "<PARAM id=\"KNOB1\" value=\"" + value + "\"/>";

    text += "</Parameters>";

    for (auto _ : state)
        benchmark::DoNotOptimize (QBDocumentShape::isParameterDocument (text));

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.size());
}

// The longest favourites list the store checks: 4096 keys of a typical path's length.
void readingTheLongestFavouritesList (benchmark::State& state)
{
    std::string text = "[";

    for (int i = 0; i < QBPresetManager::maximumFavourites; ++i)
        text += std::string (i == 0 ? "" : ",") + "\r\n  \"/home/user/.config/Application Support/Quillbird/Nimbra/Presets/User/Preset "
              + std::to_string (i) + ".preset\"";

    text += "\r\n]";
    juce::StringArray keys;

    for (auto _ : state)
        benchmark::DoNotOptimize (QBDocumentReader::readFavourites (text.data(), text.size(), keys));

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.size());
}

// The largest settings file the store reads: 256 keys, each holding an element (as the Standalone's
// audio set-up is kept), nearly 1 MiB in all; each element is checked again as a value.
void readingTheLargestSettingsFile (benchmark::State& state)
{
    const std::string attribute (3800, 'a');
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n";

    for (int i = 0; i < QBDocumentShape::maximumSettings; ++i)
        text += "  <VALUE name=\"key" + std::to_string (i) + "\"><DEVICESETUP deviceType=\"" + attribute
              + "\"><MIDIINPUT name=\"Keys\"/></DEVICESETUP></VALUE>\r\n";

    text += "</PROPERTIES>\r\n";

    for (auto _ : state)
    {
        juce::StringPairArray values (false);
        benchmark::DoNotOptimize (QBDocumentReader::readSettings (text.data(), text.size(), values));
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.size());
}

// What a host's save costs: the parameter state copied and written as a state blob.
void savingTheState (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    PluginProcessor processor;
    juce::MemoryBlock blob;

    for (auto _ : state)
    {
        processor.getStateInformation (blob);
        benchmark::DoNotOptimize (blob.getData());
    }
}
} // namespace

BENCHMARK (shapeCheckOfAStateBlob)->Name ("documents/shape check of a state blob")->Unit (benchmark::kMicrosecond);
BENCHMARK (readingAStateBlob)->Name ("documents/state blob: check and JUCE's parse")->Unit (benchmark::kMicrosecond);
BENCHMARK (juceParseOfAStateBlobAlone)->Name ("documents/state blob: JUCE's parse alone")->Unit (benchmark::kMicrosecond);
BENCHMARK (shapeCheckOfTheLargestPreset)->Name ("documents/shape check of a 1 MiB preset")->Unit (benchmark::kMillisecond);
BENCHMARK (readingTheLongestFavouritesList)->Name ("documents/favourites: 4096 keys checked and parsed")->Unit (benchmark::kMillisecond);
BENCHMARK (readingTheLargestSettingsFile)->Name ("documents/settings: 256 keys with elements checked and parsed")->Unit (benchmark::kMillisecond);
BENCHMARK (savingTheState)->Name ("documents/saving the state blob")->Unit (benchmark::kMicrosecond);
