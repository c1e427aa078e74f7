#include <benchmark/benchmark.h>

#include "source/PluginProcessor.h"
#include "source/dsp/modules/EffectModules.h"

#include <juce_events/juce_events.h>

// Every figure is the CPU time taken to process one second of 48 kHz stereo audio in blocks of
// 512 frames: an engine alone (with its module's fixed controls), or the whole processor with
// one card inserted (also in the 32-frame blocks of a host set for low latency, where what every
// block costs counts most). Divide by 1000 ms for the share of one core.

namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;
constexpr int blocksPerSecond = (int) (benchRate / benchBlock) + 1;

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);
}

// A card's engine as its module prepares it, with a block of noise to read and one to write.
template <typename Module>
struct PreparedEngine
{
    PreparedEngine()
    {
        module->prepare ({ benchRate, (juce::uint32) benchBlock, 2 });
        juce::Random random (1);
        fillNoise (input, random);
    }

    void computeBlock()
    {
        float* in[] { input.getWritePointer (0), input.getWritePointer (1) };
        float* out[] { output.getWritePointer (0), output.getWritePointer (1) };
        module->getEngine().compute (benchBlock, in, out);
    }

    std::unique_ptr<Module> module = std::make_unique<Module>();
    juce::AudioBuffer<float> input { 2, benchBlock }, output { 2, benchBlock };
};

template <typename Module>
void cardEngine (benchmark::State& state)
{
    PreparedEngine<Module> engine;

    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerSecond; ++b)
            engine.computeBlock();

        benchmark::DoNotOptimize (engine.output.getReadPointer (0)[0]);
    }
}

void limiterEngines (benchmark::State& state)
{
    LimiterModule<float> limiter;
    limiter.prepare ({ benchRate, (juce::uint32) benchBlock, 2 });

    juce::AudioBuffer<float> noise (2, benchBlock), buffer (2, benchBlock);
    juce::Random random (1);
    fillNoise (noise, random);
    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> context (block);

    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerSecond; ++b)
        {
            buffer.makeCopyOf (noise, true);
            limiter.process (context);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}

// The clear a card gets on the audio thread when its fade-out ends, after the engine has run long
// enough to have written all of its rings and hold stages (2^21 samples): the most it can cost.
// A card that played for less clears only what it wrote.
template <typename Module>
void cardClearAfterLongRun (benchmark::State& state)
{
    PreparedEngine<Module> engine;

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int b = 0; b < (1 << 21) / benchBlock; ++b)
            engine.computeBlock();
        state.ResumeTiming();

        engine.module->getEngine().instanceClear();
    }
}

void processorWithCard (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto processor = std::make_unique<PluginProcessor>();
    const int card = (int) state.range (0);
    processor->setDSPSelection (card);
    processor->resetToDefaults (card);
    const int blockSize = (int) state.range (2);
    processor->prepareToPlay (benchRate, blockSize);

    juce::AudioBuffer<float> noise (2, blockSize), buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);
    fillNoise (noise, random);

    // Host bypass keeps the cards and the limiter running underneath the delayed input.
    const bool hostBypassed = state.range (1) != 0;
    const int blocksPerRun = (int) benchRate / blockSize + 1;

    auto processSecond = [&]
    {
        for (int b = 0; b < blocksPerRun; ++b)
        {
            buffer.makeCopyOf (noise, true);

            if (hostBypassed)
                processor->processBlockBypassed (buffer, midi);
            else
                processor->processBlock (buffer, midi);
        }
    };

    // Three seconds first, so that fades, ramps and smoothers have settled before the measurement
    // (Singularity's amount, under its 300 ms Attack, lands about two seconds in).
    for (int second = 0; second < 3; ++second)
        processSecond();

    for (auto _ : state)
    {
        processSecond();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetLabel ("card " + std::to_string (card) + (hostBypassed ? ", host bypassed" : "") + ", blocks of "
                    + std::to_string (blockSize));
}

// What the audio thread does when the host's transport starts: the processor's reset (the cards
// clear or keep their tails, the host-bypass lines silence what they can still play).
void transportStartReset (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto processor = std::make_unique<PluginProcessor>();
    processor->prepareToPlay (benchRate, benchBlock);

    juce::AudioBuffer<float> noise (2, benchBlock), buffer (2, benchBlock);
    juce::MidiBuffer midi;
    juce::Random random (1);
    fillNoise (noise, random);

    for (auto _ : state)
    {
        // A block before each reset, bypassed on every other one, so that every line holds audio.
        state.PauseTiming();
        buffer.makeCopyOf (noise, true);
        processor->processBlockBypassed (buffer, midi);
        buffer.makeCopyOf (noise, true);
        processor->processBlock (buffer, midi);
        state.ResumeTiming();

        processor->reset();
    }
}
} // namespace

BENCHMARK_TEMPLATE (cardEngine, NMModule<float>)->Name ("engine/Notches")->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (cardEngine, SingularityModule<float>)->Name ("engine/Singularity")->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (cardEngine, VevarOvezazModule<float>)->Name ("engine/VevarOvezaz")->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (cardEngine, CanyonModule<float>)->Name ("engine/Canyon")->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (cardEngine, ShifterModule<float>)->Name ("engine/ZozadOziroDorod")->Unit (benchmark::kMillisecond);
BENCHMARK (limiterEngines)->Name ("engine/Limiter (both channels)")->Unit (benchmark::kMillisecond);
BENCHMARK (processorWithCard)->Name ("processor/card")->ArgsProduct ({ benchmark::CreateDenseRange (0, 5, 1), { 0, 1 }, { benchBlock, 32 } })
                             ->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (cardClearAfterLongRun, NMModule<float>)->Name ("clear/Notches")->Iterations (2)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (cardClearAfterLongRun, SingularityModule<float>)->Name ("clear/Singularity")->Iterations (2)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (cardClearAfterLongRun, VevarOvezazModule<float>)->Name ("clear/VevarOvezaz")->Iterations (2)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (cardClearAfterLongRun, CanyonModule<float>)->Name ("clear/Canyon")->Iterations (2)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (cardClearAfterLongRun, ShifterModule<float>)->Name ("clear/ZozadOziroDorod")->Iterations (2)->Unit (benchmark::kMicrosecond);

BENCHMARK (transportStartReset)->Name ("processor/transport start reset")->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
