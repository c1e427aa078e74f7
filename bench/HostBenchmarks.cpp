#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "source/dsp/engines/limiter.h"
#include "tests/support/HostState.h"
#include "tests/support/TestProcessing.h"

#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>


// Nimbra as a host sees it (the built VST3, every card at its defaults) side by side with the
// free LV2 plug-in of the same class, all loaded through JUCE's hosting: 48 kHz stereo, blocks
// of 512 frames (--block=N for another size), CPU time of the benchmark thread. Each figure is the median of three rounds
// (--rounds=N for more), run interleaved so that a change in machine load hits every row alike.
// A peer that is not installed (scripts/install-benchmark-peers.sh installs them) is skipped.
//
// With NIMBRA_BENCH_BASELINE_VST3 naming another build's QBNimbra.vst3 bundle, that build runs
// in the same rounds and the table adds its figures, so a change is measured under one load.

namespace
{
constexpr double benchRate = 48000.0;
int benchBlock = 512;   // --block=N: hosts with low latency settings send small blocks
int rounds = 3;         // --rounds=N asks for more on a busy machine

struct Row
{
    const char* title;
    int card;                 // Nimbra card (0 for none), or -1 for the limiter engines alone
    const char* peerTitle;
    const char* peerUri;      // LV2 URI of the peer
};

const Row rows[] {
    { "no card (frame + limiter)", 0, "x42 dpl limiter, stereo", "http://gareus.org/oss/lv2/dpl#stereo" },
    { "limiter engines alone", -1, "x42 dpl limiter, stereo", "http://gareus.org/oss/lv2/dpl#stereo" },
    { "Notches", 1, "Calf Phaser", "http://calf.sourceforge.net/plugins/Phaser" },
    { "Singularity", 2, "Calf Multi Chorus", "http://calf.sourceforge.net/plugins/MultiChorus" },
    { "Vevar Ovezaz", 3, "Calf Reverb", "http://calf.sourceforge.net/plugins/Reverb" },
    { "Canyon", 4, "Calf Reverb", "http://calf.sourceforge.net/plugins/Reverb" },
    { "Zozad Oziro Dorod", 5, "Calf Haas Enhancer", "http://calf.sourceforge.net/plugins/HaasEnhancer" },
};

// The second knob's name differs on every card, so it tells when a card change has arrived.
const char* const knob2Names[] { "NONE", "RESONANCE", "SPAGHETTIFICATION", "DECAY", "FLOW", "HAAS" };

void fillNoise (juce::AudioBuffer<float>& buffer)
{
    juce::Random random (1);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);
}

std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format, const juce::String& identifier)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, identifier);

    if (found.isEmpty())
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], benchRate, benchBlock, error);

    if (instance == nullptr)
        std::cerr << "cannot load " << identifier << ": " << error << "\n";

    return instance;
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (64) == name)
            return parameter;

    return nullptr;
}

// Inserts a card as a host restoring a project does, through the plug-in's state inside the
// VST3 host's state, then sets every parameter to the card's default.
bool insertCard (juce::AudioPluginInstance& instance, int card)
{
    const auto newHostState = testing_support::hostStateWithCard (instance, true, card);

    if (newHostState.isEmpty())
        return false;

    instance.setStateInformation (newHostState.getData(), (int) newHostState.getSize());

    if (! testing_support::pumpMessagesUntil ([&] { return parameterNamed (instance, knob2Names[card]) != nullptr; }))
        return false;

    for (auto* parameter : instance.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    return true;
}

// A second of audio, so that fades, ramps and smoothers have settled before the measurement.
void warmUp (juce::AudioPluginInstance& instance)
{
    instance.prepareToPlay (benchRate, benchBlock);

    const int channels = juce::jmax (2, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, benchBlock);
    juce::MidiBuffer midi;

    for (int block = 0; block < (int) (benchRate / benchBlock) + 1; ++block)
    {
        fillNoise (buffer);
        instance.processBlock (buffer, midi);
    }
}

// One iteration is one block; the input is copied in first, since processing is in place.
void processBlocks (benchmark::State& state, juce::AudioPluginInstance& instance)
{
    const int channels = juce::jmax (2, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> noise (channels, benchBlock), buffer (channels, benchBlock);
    juce::MidiBuffer midi;
    fillNoise (noise);

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);
        instance.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * benchBlock);
}

void limiterEnginesAlone (benchmark::State& state)
{
    limiterDSP engines[2];
    for (auto& engine : engines)
        engine.init ((int) benchRate);

    juce::AudioBuffer<float> noise (2, benchBlock), buffer (2, benchBlock);
    fillNoise (noise);

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);

        // As the limiter module runs them: both channels in one pass.
        limiterDSP::computePair (engines[0], engines[1], benchBlock, buffer.getWritePointer (0), buffer.getWritePointer (1));

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * benchBlock);
}

// The console report as usual, and the medians kept for the table at the end.
class TableReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && ! run.error_occurred)
                nsPerFrame[run.run_name.function_name] = run.GetAdjustedCPUTime() / benchBlock;
    }

    std::optional<double> find (const std::string& name) const
    {
        if (auto it = nsPerFrame.find (name); it != nsPerFrame.end())
            return it->second;
        return std::nullopt;
    }

private:
    std::map<std::string, double> nsPerFrame;
};

void setUp (benchmark::internal::Benchmark* b)
{
    b->Unit (benchmark::kNanosecond)->Repetitions (rounds)->ReportAggregatesOnly (true);
}

std::string nimbraName (const Row& row)   { return std::string ("nimbra/") + row.title; }
std::string baselineName (const Row& row) { return std::string ("baseline/") + row.title; }
std::string peerName (const Row& row)   { return std::string ("peer/") + row.peerTitle; }

std::string figure (std::optional<double> value)
{
    if (! value)
        return "-";

    std::ostringstream text;
    text << std::fixed << std::setprecision (1) << *value;
    return text.str();
}

std::string ratioText (std::optional<double> numerator, std::optional<double> denominator)
{
    if (! numerator || ! denominator || ! (*denominator > 0.0))
        return "-";

    std::ostringstream text;
    text << std::fixed << std::setprecision (2) << *numerator / *denominator;
    return text.str();
}

void printTable (const TableReporter& reporter, bool withBaseline)
{
    std::cout << "\nCPU time per stereo frame at 48 kHz, blocks of " << benchBlock << " (median of " << rounds << " rounds)\n\n"
              << (withBaseline ? "| Nimbra | baseline ns | ns | peer of the class | ns | baseline ratio | ratio |\n|---|---|---|---|---|---|---|\n"
                               : "| Nimbra | ns | peer of the class | ns | ratio |\n|---|---|---|---|---|\n");

    for (const auto& row : rows)
    {
        const auto ours = reporter.find (nimbraName (row));
        const auto theirs = reporter.find (peerName (row));
        const auto before = reporter.find (baselineName (row));

        std::cout << "| " << row.title << " | ";
        if (withBaseline)
            std::cout << figure (before) << " | ";
        std::cout << figure (ours) << " | " << row.peerTitle << " | " << figure (theirs) << " | ";
        if (withBaseline)
            std::cout << ratioText (before, theirs) << " | ";
        std::cout << ratioText (ours, theirs) << " |\n";
    }

    std::cout << std::flush;
}

// Loads a Nimbra bundle with the row's card inserted, warmed up, and registers it.
bool registerNimbra (juce::VST3PluginFormat& vst3, const juce::File& bundle, const Row& row, const std::string& name,
                     std::vector<std::unique_ptr<juce::AudioPluginInstance>>& instances)
{
    auto nimbra = instantiate (vst3, bundle.getFullPathName());

    if (nimbra == nullptr || ! insertCard (*nimbra, row.card))
    {
        std::cerr << "Nimbra (" << row.title << ") could not be loaded from " << bundle.getFullPathName() << "\n";
        return false;
    }

    auto* instance = nimbra.get();
    warmUp (*nimbra);
    instances.push_back (std::move (nimbra));
    setUp (benchmark::RegisterBenchmark (name.c_str(), [instance] (benchmark::State& s) { processBlocks (s, *instance); }));
    return true;
}

} // namespace

int main (int argc, char** argv)
{
    // The plug-in keeps presets and settings in the user's folders: give it a home of its own.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("nimbra-bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // Rounds interleaved in random order unless the caller says otherwise.
    std::vector<char*> arguments (argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    bool callerChoseOrder = false;
    for (int i = 1; i < argc; ++i)
        callerChoseOrder |= std::string (argv[i]).rfind ("--benchmark_enable_random_interleaving", 0) == 0;

    for (auto it = arguments.begin() + 1; it != arguments.end();)
    {
        if (std::string (*it).rfind ("--rounds=", 0) == 0)
        {
            rounds = std::max (1, std::atoi (*it + 9));
            it = arguments.erase (it);
        }
        else if (std::string (*it).rfind ("--block=", 0) == 0)
        {
            benchBlock = std::clamp (std::atoi (*it + 8), 1, 8192);
            it = arguments.erase (it);
        }
        else
        {
            ++it;
        }
    }

    if (! callerChoseOrder)
        arguments.push_back (interleave.data());
    int argumentCount = (int) arguments.size();

    benchmark::Initialize (&argumentCount, arguments.data());

    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;

    const auto vst3Bundle = juce::File (NIMBRA_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
    const char* baselinePath = std::getenv ("NIMBRA_BENCH_BASELINE_VST3");
    const bool withBaseline = baselinePath != nullptr && *baselinePath != 0;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    std::map<std::string, juce::AudioPluginInstance*> peers;

    for (const auto& row : rows)
    {
        if (row.card < 0)
        {
            setUp (benchmark::RegisterBenchmark (nimbraName (row).c_str(), limiterEnginesAlone));
        }
        else
        {
            registerNimbra (vst3, vst3Bundle, row, nimbraName (row), instances);

            if (withBaseline)
                registerNimbra (vst3, juce::File (baselinePath), row, baselineName (row), instances);
        }

        if (peers.count (row.peerUri) != 0)
            continue;

        if (auto peer = instantiate (lv2, row.peerUri))
        {
            auto* instance = peer.get();
            peer->enableAllBuses();
            warmUp (*peer);
            instances.push_back (std::move (peer));
            peers[row.peerUri] = instance;
            setUp (benchmark::RegisterBenchmark (peerName (row).c_str(), [instance] (benchmark::State& s) { processBlocks (s, *instance); }));
        }
        else
        {
            peers[row.peerUri] = nullptr;
            std::cerr << "skipped: " << row.peerTitle << " (" << row.peerUri << ") is not installed\n";
        }
    }

    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    printTable (reporter, withBaseline);

    for (auto& instance : instances)
        instance->releaseResources();

    instances.clear();
    benchmark::Shutdown();
    return 0;
}
