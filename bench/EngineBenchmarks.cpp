#include <benchmark/benchmark.h>

#include "PluginProcessor.h"

#include <juce_events/juce_events.h>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;
constexpr int blocksPerSecond = (int) benchRate / benchBlock;

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);
}

// One iteration processes one second of 48 kHz stereo audio in 512-frame blocks.
void processorWithCard (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    PluginProcessor processor;
    processor.setDSPSelection ((int) state.range (0));
    processor.resetToDefaults ((int) state.range (0));
    processor.prepareToPlay (benchRate, benchBlock);

    juce::AudioBuffer<float> buffer (2, benchBlock);
    juce::MidiBuffer midi;
    juce::Random random (1);

    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerSecond; ++b)
        {
            fillNoise (buffer, random);
            processor.processBlock (buffer, midi);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}
} // namespace

BENCHMARK (processorWithCard)->DenseRange (0, 5)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
