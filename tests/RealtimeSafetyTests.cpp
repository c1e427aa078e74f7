#include <gtest/gtest.h>

#include "source/PluginProcessor.h"
#include "source/dsp/modules/EffectModules.h"
#include "source/editor/visualisers/CanyonVis.h"
#include "source/editor/visualisers/MicroShiftVis.h"
#include "tests/support/TestProcessing.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>
#include <thread>

// Counts heap allocations made on a thread while it is marked as the audio thread. The whole
// test program allocates through these replacements; only the marked regions are counted.
namespace
{
thread_local bool countingAllocations = false;
std::atomic<int> allocationsWhileCounting { 0 };

void* allocate (std::size_t size)
{
    if (countingAllocations)
        allocationsWhileCounting.fetch_add (1);

    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

struct AudioThreadScope
{
    AudioThreadScope()  { countingAllocations = true; }
    ~AudioThreadScope() { countingAllocations = false; }
};
} // namespace

// Every form that the library's own code may call goes through the same pair, so that no block is
// taken by one allocator and given back to another (std::stable_sort asks for nothrow memory).
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (const std::bad_alloc&) { return nullptr; }
}

void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void operator delete (void* p, const std::nothrow_t&) noexcept              { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept            { std::free (p); }

void* operator new (std::size_t size)                       { return allocate (size); }
void* operator new[] (std::size_t size)                     { return allocate (size); }
void operator delete (void* p) noexcept                     { std::free (p); }
void operator delete[] (void* p) noexcept                   { std::free (p); }
void operator delete (void* p, std::size_t) noexcept        { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept      { std::free (p); }

TEST (RealtimeSafety, ProcessingAllocatesNothingWhateverTheHostDoes)
{
    PluginProcessor processor;
    testing_support::FakePlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::AudioBuffer<float> longBuffer (2, 1000);
    juce::MidiBuffer midi;
    juce::Random random (7);
    auto& parameters = processor.getParameters();

    // The counter itself sees an allocation made in a marked region.
    {
        AudioThreadScope audioThread;
        std::vector<int> probe ((size_t) random.nextInt (10) + 1);
        juce::ignoreUnused (probe);
    }
    ASSERT_EQ (allocationsWhileCounting.load(), 1);
    allocationsWhileCounting = 0;

    for (int block = 0; block < 600; ++block)
    {
        // Between blocks, on other threads: cards change, as the editor or a restored state does.
        if (block % 50 == 0)
            processor.setDSPSelection ((block / 50) % 6);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);

        // Now and then a sample that is not a number, which the input check replaces.
        if (block % 7 == 3)
            buffer.setSample (block % 2, block % 256, std::numeric_limits<float>::quiet_NaN());

        AudioThreadScope audioThread;

        // Automation arrives on the audio thread, the switch (sync, cross-talk) among it.
        parameters[1 + block % 6]->setValueNotifyingHost (random.nextFloat());
        playHead.playing = (block / 100) % 2 == 1;   // transport starts reset the engines
        playHead.bpm = 60.0 + block % 120;

        // The host bypasses the plug-in for stretches of blocks and for single blocks: both
        // crossfades, and the processing that goes on underneath.
        if ((block / 45) % 4 == 3)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);

        if (block % 97 == 0)
            processor.processBlock (longBuffer, midi);   // larger than prepared
        if (block % 31 == 0)
            processor.processBlockBypassed (buffer, midi);
    }

    EXPECT_EQ (allocationsWhileCounting.load(), 0);
}

// Blocks a host may send outside the usual order: before any preparation, and empty ones.
TEST (RealtimeSafety, UnpreparedAndEmptyBlocksAllocateNothing)
{
    PluginProcessor processor;
    juce::AudioBuffer<float> buffer (2, 256), empty (2, 0);
    juce::MidiBuffer midi;
    buffer.clear();
    allocationsWhileCounting = 0;

    {
        AudioThreadScope audioThread;
        processor.processBlock (buffer, midi);
        processor.processBlockBypassed (buffer, midi);
        processor.reset();
    }

    processor.prepareToPlay (48000.0, 256);

    {
        AudioThreadScope audioThread;
        processor.processBlock (empty, midi);
        processor.processBlockBypassed (empty, midi);
    }

    EXPECT_EQ (allocationsWhileCounting.load(), 0);
}

TEST (RealtimeSafety, ClearingAPoisonedEngineAndTheLowRatePathAllocateNothing)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> context (block);
    allocationsWhileCounting = 0;

    // Samples near the largest float, straight into each card, poison four of the engines: the
    // module then clears its engine on the audio thread.
    processor.graph.forEachCard ([&] (auto& module, int)
    {
        for (int b = 0; b < 4; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, (b == 1 ? 3.4e38f : 0.5f) * std::sin (0.031f * (float) i));

            AudioThreadScope audioThread;
            module.process (context);
        }
    });

    // Below 8 kHz the engines are bypassed for the latency-matched delay.
    PluginProcessor lowRate;
    lowRate.prepareToPlay (4000.0, 256);
    juce::MidiBuffer midi;

    for (int b = 0; b < 20; ++b)
    {
        AudioThreadScope audioThread;
        lowRate.processBlock (buffer, midi);
    }

    EXPECT_EQ (allocationsWhileCounting.load(), 0);
}

// Left alone, a card's smoothers come to rest and its engine computes what they drive once per
// block instead of once per sample: that path allocates nothing either.
TEST (RealtimeSafety, CardsWhoseControlsHaveSettledAllocateNothing)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (11);
    allocationsWhileCounting = 0;

    for (int card = 1; card <= 5; ++card)
    {
        processor.setDSPSelection (card);
        processor.resetToDefaults (card);

        // Two seconds: long enough for the slowest smoother to rest.
        for (int b = 0; b < 2 * 48000 / 512; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);

            AudioThreadScope audioThread;
            processor.processBlock (buffer, midi);
        }
    }

    EXPECT_EQ (allocationsWhileCounting.load(), 0);
}

TEST (RealtimeSafety, CardPicturesFollowAutomationOnTheAudioThreadWithoutAllocating)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    CanyonVis canyon (processor);
    MicroShiftVis shift (processor);
    canyon.setVisible (true);
    shift.setVisible (true);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    auto* wheel = processor.getParameterState().getParameter ("WHEEL");
    auto* knob1 = processor.getParameterState().getParameter ("KNOB1");
    allocationsWhileCounting = 0;

    // The pictures listen on these two parameters: each change, here on an audio thread of its
    // own, stores a value and marks the picture for the message thread.
    std::thread audio ([&]
    {
        for (int block = 0; block < 200; ++block)
        {
            buffer.clear();
            AudioThreadScope audioThread;
            wheel->setValueNotifyingHost ((float) (block % 17) / 16.0f);
            knob1->setValueNotifyingHost ((float) (block % 5) / 4.0f);
            processor.processBlock (buffer, midi);
        }
    });
    audio.join();

    EXPECT_EQ (allocationsWhileCounting.load(), 0);
    EXPECT_DOUBLE_EQ (canyon.getScale(), CanyonVis::scaleForWheel (wheel->getValue()));
    EXPECT_DOUBLE_EQ (shift.getAmount(), MicroShiftVis::amountFor (wheel->getValue(), knob1->getValue()));
}
