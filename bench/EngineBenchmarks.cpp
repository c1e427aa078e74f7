#include <benchmark/benchmark.h>

#include "source/PluginProcessor.h"

#include <juce_events/juce_events.h>

// Every figure is the CPU time taken to process one second of 48 kHz stereo audio in blocks of
// 512 frames: an engine alone (with its module's fixed controls), or the whole processor with
// one card inserted. Divide by 1000 ms for the share of one core.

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

template <typename Module>
void cardEngine (benchmark::State& state)
{
    auto module = std::make_unique<Module>();
    module->prepare ({ benchRate, (juce::uint32) benchBlock, 2 });

    juce::AudioBuffer<float> input (2, benchBlock), output (2, benchBlock);
    juce::Random random (1);
    fillNoise (input, random);
    float* in[] { input.getWritePointer (0), input.getWritePointer (1) };
    float* out[] { output.getWritePointer (0), output.getWritePointer (1) };

    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerSecond; ++b)
            module->getEngine().compute (benchBlock, in, out);

        benchmark::DoNotOptimize (out[0][0]);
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

void processorWithCard (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto processor = std::make_unique<PluginProcessor>();
    const int card = (int) state.range (0);
    processor->setDSPSelection (card);
    processor->resetToDefaults (card);
    processor->prepareToPlay (benchRate, benchBlock);

    juce::AudioBuffer<float> noise (2, benchBlock), buffer (2, benchBlock);
    juce::MidiBuffer midi;
    juce::Random random (1);
    fillNoise (noise, random);

    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerSecond; ++b)
        {
            buffer.makeCopyOf (noise, true);
            processor->processBlock (buffer, midi);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetLabel ("card " + std::to_string (card));
}
} // namespace

BENCHMARK_TEMPLATE (cardEngine, NMModule<float>)->Name ("engine/Notches")->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (cardEngine, SingularityModule<float>)->Name ("engine/Singularity")->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (cardEngine, VevarOvezazModule<float>)->Name ("engine/VevarOvezaz")->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (cardEngine, CanyonModule<float>)->Name ("engine/Canyon")->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (cardEngine, ShifterModule<float>)->Name ("engine/ZozadOziroDorod")->Unit (benchmark::kMillisecond);
BENCHMARK (limiterEngines)->Name ("engine/Limiter (both channels)")->Unit (benchmark::kMillisecond);
BENCHMARK (processorWithCard)->Name ("processor/card")->DenseRange (0, 5)->Unit (benchmark::kMillisecond);
