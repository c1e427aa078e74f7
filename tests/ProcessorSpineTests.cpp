/*
 * Tests the plug-in processor end to end: its fixed answers, bus layouts, the reported look-ahead
 * latency, resets when the transport starts, the host bypass path, chunked and hostile audio, card
 * selection and the notifications it sends, threading of host refreshes, the saved state blob,
 * preset path filtering, the files it creates, and the sound of every card. Small helpers build
 * bus layouts, count resets, state builds or parameter-info announcements, and forge state blobs
 * with a chosen magic word and stored length. Audio is driven through testing_support::render,
 * which runs a signal function through the processor in blocks of a given size, optionally
 * bypassed, and returns one sample vector per output channel.
 */
#include <gtest/gtest.h>

#include "container/presets/QBPresetFiles.h"
#include "container/presets/QBPresetManager.h"
#include "source/PluginProcessor.h"
#include "source/dsp/modules/EffectModules.h"
#include "tests/support/TestProcessing.h"

#include <map>
#include <sys/stat.h>
#include <thread>

using testing_support::FakePlayHead;
using testing_support::render;

namespace
{
// Builds a layout with at most one input bus and one output bus. A disabled input set adds no
// input bus at all, so the disabled case in the layout test checks a layout with zero input buses
// rather than a disabled one.
juce::AudioProcessor::BusesLayout layoutOf (juce::AudioChannelSet in, juce::AudioChannelSet out)
{
    juce::AudioProcessor::BusesLayout layout;
    if (! in.isDisabled())
        layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

// Counts every reset call, whether the host or the processor makes it, then chains to the base so
// processing behaves as in PluginProcessor.
struct ResetCountingProcessor : PluginProcessor
{
    int resets = 0;
    void reset() override
    {
        ++resets;
        PluginProcessor::reset();
    }
};

// Counts the states it builds for saving.
struct SaveCountingProcessor : PluginProcessor
{
    // Mutable because addProductState is const; the override counts each build and then lets the
    // base fill the state.
    mutable int statesBuilt = 0;
    void addProductState (juce::ValueTree& state) const override
    {
        ++statesBuilt;
        PluginProcessor::addProductState (state);
    }
};

// Counts only the announcements that carry parameterInfoChanged and records the thread the last
// one arrived on, so tests can tell a direct announcement from one sent later on the message
// thread.
struct ParameterInfoCounter : juce::AudioProcessorListener
{
    int changes = 0;
    std::thread::id lastThread;

    // Value changes are ignored; only info changes matter to the tests that use this counter.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.parameterInfoChanged)
        {
            ++changes;
            lastThread = std::this_thread::get_id();
        }
    }
};

// Forges a state blob: a 32-bit magic word, a 32-bit stored length, the UTF-8 text and a closing
// zero byte. The stored length is the text's byte count plus one plus lengthAdjust, so "abc" gives
// a 12-byte blob storing 4; the refusal test passes minus (bytes + 1) to store 0, and the
// root-case test passes 5000 to store a length far past the data.
juce::MemoryBlock blobFromText (const juce::String& xmlText, juce::uint32 magic = 0x21324356, int lengthAdjust = 0)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    // MemoryOutputStream writes integers little-endian, matching how the blob test reads the
    // header back with ByteOrder::littleEndianInt.
    out.writeInt ((int) xmlText.getNumBytesAsUTF8() + 1 + lengthAdjust);
    out << xmlText;
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Returns the normalised value; the id must exist, since the looked-up parameter is dereferenced
// without a check.
float valueOf (PluginProcessor& p, const char* id)
{
    return p.getParameterState().getParameter (id)->getValue();
}

const char* const validStateXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters presetName=\"Blob\" dspSelection=\"4\" presetPath=\"\">"
    "<PARAM id=\"BYPASS\" value=\"0.0\"/><PARAM id=\"KNOB1\" value=\"0.25\"/><PARAM id=\"KNOB2\" value=\"0.5\"/>"
    "<PARAM id=\"KNOB3\" value=\"0.5\"/><PARAM id=\"KNOB4\" value=\"0.5\"/><PARAM id=\"SWITCH\" value=\"1.0\"/>"
    "<PARAM id=\"WHEEL\" value=\"0.75\"/></Parameters>";
} // namespace

// A fresh processor starts on card 1, has seven parameters and a single unnamed program;
// getBypassParameter returns null even though a BYPASS parameter exists.
TEST (ProcessorSpine, IdentityAndFixedAnswers)
{
    PluginProcessor processor;
    EXPECT_EQ (processor.getName(), "QB Nimbra");
    EXPECT_EQ (processor.getDSPSelection(), 1);
    EXPECT_EQ (processor.getParameters().size(), 7);
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 20.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
}

// Only stereo out is accepted, fed by either stereo or mono in; a layout with no input bus and any
// surround set on either side are refused.
TEST (ProcessorSpine, SupportsStereoAndMonoInWithStereoOutOnly)
{
    PluginProcessor processor;
    using Set = juce::AudioChannelSet;

    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::stereo())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutOf (Set::mono(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::mono())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf (Set::mono(), Set::mono())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf (Set::disabled(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf (Set::create5point1(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::create5point1())));
}

// The latency is the limiter look-ahead of 2 ms, cut down to whole samples and capped: 48000 Hz
// gives 96, 22050 Hz gives 44.1 and so 44, 400 Hz gives 0.8 and so 0, and 384000 Hz would give 768
// but stays at the 384 of 192000 Hz.
TEST (ProcessorSpine, ReportsTheLimiterLookAheadAsLatency)
{
    const std::pair<double, int> cases[] { { 22050.0, 44 }, { 44100.0, 88 }, { 48000.0, 96 }, { 88200.0, 176 },
                                           { 96000.0, 192 }, { 192000.0, 384 }, { 384000.0, 384 }, { 400.0, 0 } };

    PluginProcessor processor;
    ParameterInfoCounter counter;

    for (auto [rate, latency] : cases)
    {
        // Sets the processor's stored rate and block size to the same values that prepareToPlay
        // then receives.
        processor.setRateAndBufferSizeDetails (rate, 256);
        processor.prepareToPlay (rate, 256);
        EXPECT_EQ (processor.getLatencySamples(), latency) << rate;
    }
}

// A reset happens only when the play head reports a position and playback goes from stopped to
// playing. Rendering with position info missing, while the head stays marked as playing, adds no
// reset; stopping and starting again with position info back adds the second; a null play head
// adds none.
TEST (ProcessorSpine, ResetsOnceWhenTheTransportStarts)
{
    ResetCountingProcessor processor;
    FakePlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 64);

    // Silence keeps the signal out of the question: only the reset count is checked.
    auto silence = [] (int, int) { return 0.0f; };
    render (processor, silence, 256, 64);
    EXPECT_EQ (processor.resets, 0);

    playHead.playing = true;
    render (processor, silence, 256, 64);
    EXPECT_EQ (processor.resets, 1);

    playHead.providesPosition = false;
    render (processor, silence, 128, 64);
    EXPECT_EQ (processor.resets, 1);

    playHead.providesPosition = true;
    playHead.playing = false;
    render (processor, silence, 64, 64);
    playHead.playing = true;
    render (processor, silence, 64, 64);
    EXPECT_EQ (processor.resets, 2);

    processor.setPlayHead (nullptr);
    render (processor, silence, 64, 64);
    EXPECT_EQ (processor.resets, 2);
}

// The mono bus gives the processor a single input channel; the constant 0.77 that the signal
// function returns for channel 1 must not reach the output, because both outputs have to match
// sample for sample.
TEST (ProcessorSpine, MonoInputFeedsBothOutputs)
{
    PluginProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
    ASSERT_EQ (processor.getTotalNumInputChannels(), 1);
    processor.setDSPSelection (NONE);
    processor.prepareToPlay (48000.0, 128);

    auto signal = [] (int channel, int i) { return channel == 0 ? 0.3f * std::sin (0.05f * (float) i) : 0.77f; };
    const auto out = render (processor, signal, 1024, 128);

    for (size_t i = 0; i < out[0].size(); ++i)
        ASSERT_EQ (out[0][i], out[1][i]) << i;

    // The peak check proves the sine on channel 0 actually arrived, so two equal silent channels
    // cannot pass.
    EXPECT_GT (testing_support::peak (out[0]), 0.2f);
}

// With card NONE the output must be the input delayed by exactly the latency, zero before it;
// 100-sample blocks at 48 kHz give a 96-sample latency, so the delay runs across block boundaries.
// Channels get different gains to catch swapped or mixed channels.
TEST (ProcessorSpine, WithoutACardOnlyTheLimiterDelayRemains)
{
    PluginProcessor processor;
    processor.setDSPSelection (NONE);
    processor.prepareToPlay (48000.0, 100);
    const int latency = processor.getLatencySamples();

    auto signal = [] (int channel, int i) { return (channel == 0 ? 0.5f : -0.25f) * std::sin (0.01f * (float) i); };
    const auto out = render (processor, signal, 2000, 100);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ (out[(size_t) c][(size_t) i], i < latency ? 0.0f : signal (c, i - latency)) << c << " " << i;
}

// Ten processed blocks are followed by ten bypassed ones on the same processor; the joined output
// must be one unbroken copy of the input delayed by 96 samples, with no gap, repeat or jump where
// the mode changes.
TEST (ProcessorSpine, HostBypassDelaysByTheLatencyAndContinuesSeamlessly)
{
    PluginProcessor processor;
    processor.setDSPSelection (NONE);
    processor.prepareToPlay (48000.0, 64);
    const int latency = processor.getLatencySamples();
    ASSERT_EQ (latency, 96);

    // A ramp that restarts every 500 samples, negated on the right channel, makes any shifted or
    // swapped sample differ from the expected one.
    auto signal = [] (int channel, int i) { return 0.001f * (float) (i % 500) * (channel == 0 ? 1.0f : -1.0f); };

    // Processed blocks, then the host switches to bypass: the delayed signal goes on unbroken.
    std::vector<std::vector<float>> joined (2);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    for (int block = 0; block < 20; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                buffer.setSample (c, i, signal (c, block * 64 + i));

        if (block < 10)
            processor.processBlock (buffer, midi);
        else
            processor.processBlockBypassed (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                joined[(size_t) c].push_back (buffer.getSample (c, i));
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < (int) joined[0].size(); ++i)
            ASSERT_EQ (joined[(size_t) c][(size_t) i], i < latency ? 0.0f : signal (c, i - latency)) << c << " " << i;
}

// Only the end of a processed block can reach the bypassed output, so blocks longer than the
// delay must leave the same continuation as short ones, whichever sample the switch follows.
TEST (ProcessorSpine, HostBypassContinuesSeamlesslyAfterBlocksLongerThanTheDelay)
{
    // Block sizes just below, at and above the 96-sample latency at 48 kHz, plus one far above it.
    // Blocks 0 to 2 and 5 are processed and the rest bypassed, so the check covers both the first
    // switch to bypass and a second one that follows a single processed block.
    for (int blockSize : { 95, 96, 97, 512 })
    {
        SCOPED_TRACE (blockSize);
        PluginProcessor processor;
        processor.setDSPSelection (NONE);
        processor.prepareToPlay (48000.0, blockSize);
        const int latency = processor.getLatencySamples();

        auto signal = [] (int channel, int i) { return 0.001f * (float) (i % 700) * (channel == 0 ? 1.0f : -1.0f); };

        std::vector<std::vector<float>> joined (2);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < 8; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, signal (c, block * blockSize + i));

            // Block 5 itself is not checked below; only the bypassed blocks must equal the delayed
            // input.
            if (block < 3 || block == 5)
                processor.processBlock (buffer, midi);
            else
                processor.processBlockBypassed (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    joined[(size_t) c].push_back (buffer.getSample (c, i));
        }

        // Bypassed blocks carry the input delayed by the latency, continued from what came before.
        for (int block : { 3, 4, 6, 7 })
            for (int c = 0; c < 2; ++c)
                for (int i = block * blockSize; i < (block + 1) * blockSize; ++i)
                    ASSERT_EQ (joined[(size_t) c][(size_t) i], signal (c, i - latency)) << c << " " << i;
    }
}

// In bypass, a mono input must also reach both outputs; from sample 96, the latency at 48 kHz,
// each output equals channel 0 delayed by 96, and the constant 0.9 on channel 1 never appears.
TEST (ProcessorSpine, HostBypassWithMonoInputCopiesTheInputToBothChannels)
{
    PluginProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
    processor.prepareToPlay (48000.0, 64);

    auto signal = [] (int channel, int i) { return channel == 0 ? 0.01f * (float) (i % 50) : 0.9f; };
    const auto out = render (processor, signal, 512, 64, true);

    for (int i = 96; i < 512; ++i)
    {
        ASSERT_EQ (out[0][(size_t) i], signal (0, i - 96));
        ASSERT_EQ (out[1][(size_t) i], signal (0, i - 96));
    }
}

// Both processors are prepared for 64-sample blocks, but one is fed 1000-sample blocks and the
// other 50-sample ones. The outputs must agree within float tolerance, so a block larger than the
// prepared size is split into chunks that behave like smaller blocks.
TEST (ProcessorSpine, BlocksLargerThanPreparedAreProcessedInChunks)
{
    PluginProcessor chunked, reference;

    for (auto* p : { &chunked, &reference })
    {
        p->setDSPSelection (NOTCHES);
        p->prepareToPlay (48000.0, 64);
    }

    auto signal = [] (int channel, int i) { return 0.4f * std::sin (0.003f * (float) i * (float) (channel + 1)); };
    const auto big = render (chunked, signal, 3000, 1000);
    const auto small = render (reference, signal, 3000, 50);

    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < 3000; ++i)
            ASSERT_FLOAT_EQ (big[(size_t) c][i], small[(size_t) c][i]) << c << " " << i;
}

// Zero-length buffers go through both the processed and the bypassed path first; then one sample
// in every 97, at offset 5, is replaced by NaN, plus infinity or minus infinity in turn, while
// each card from NONE to MICRO_PITCH_SHIFT runs on the same processor without preparing again, and
// every output sample must stay finite.
TEST (ProcessorSpine, ZeroLengthBlocksAndNonFiniteInputAreHarmless)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 128);

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor.processBlock (empty, midi);
    processor.processBlockBypassed (empty, midi);

    const float bad[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity() };
    auto signal = [&] (int, int i) { return i % 97 == 5 ? bad[(i / 97) % 3] : 0.2f * std::sin (0.02f * (float) i); };

    for (int card = NONE; card <= MICRO_PITCH_SHIFT; ++card)
    {
        processor.setDSPSelection (card);
        const auto out = render (processor, signal, 4096, 128);
        EXPECT_TRUE (testing_support::allFinite (out[0]) && testing_support::allFinite (out[1])) << card;
    }
}

// A host may run blocks, bypassed or not, before it prepares the plug-in: they pass the input
// through (a mono input to both outputs) and touch nothing that preparation has not made yet.
TEST (ProcessorSpine, BeforePreparationBlocksPassTheInputThrough)
{
    // No prepareToPlay is called here: both processed and bypassed blocks must return the input
    // unchanged and undelayed, channel 0 feeding both outputs when the input is mono, and empty
    // buffers are then sent through both paths too.
    for (bool mono : { false, true })
    {
        SCOPED_TRACE (mono ? "mono in" : "stereo in");
        PluginProcessor processor;

        if (mono)
            ASSERT_TRUE (processor.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));

        auto signal = [] (int channel, int i) { return (channel == 0 ? 0.25f : -0.5f) * std::sin (0.03f * (float) i); };

        for (bool bypassed : { false, true })
        {
            const auto out = render (processor, signal, 512, 128, bypassed);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    ASSERT_EQ (out[(size_t) c][(size_t) i], signal (mono ? 0 : c, i)) << bypassed << " " << c << " " << i;
        }

        juce::AudioBuffer<float> empty (2, 0);
        juce::MidiBuffer midi;
        processor.processBlock (empty, midi);
        processor.processBlockBypassed (empty, midi);
    }
}

// A reset, from the host or from a transport start on the audio thread, silences what the host
// bypass would still play, and the bypass keeps its exact delay afterwards.
TEST (ProcessorSpine, AResetSilencesTheBypassHistoryAndKeepsItsTiming)
{
    // Card NONE keeps the processed path a pure delay, so expected values below depend only on the
    // latency, 96 samples here.
    PluginProcessor processor;
    FakePlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.setDSPSelection (NONE);
    processor.prepareToPlay (48000.0, 64);
    const int latency = processor.getLatencySamples();

    // The offset of 1 keeps every input sample away from zero, so silence in the output can only
    // come from a cleared history.
    auto signal = [] (int channel, int i) { return 0.001f * (float) (1 + i % 300) * (channel == 0 ? 1.0f : -1.0f); };

    // Bypassed from the first block on, so no crossfade is under way.
    render (processor, signal, 640, 64, true);

    // From the host: the first `latency` bypassed samples are silence, then the input, delayed.
    processor.reset();
    auto out = render (processor, signal, 640, 64, true);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 640; ++i)
            ASSERT_EQ (out[(size_t) c][(size_t) i], i < latency ? 0.0f : signal (c, i - latency)) << c << " " << i;

    // From a transport start inside a block shorter than the delay: what that block pushed stays,
    // everything older is gone.
    render (processor, signal, 640, 64, true);
    // The play head was stopped for every block so far, so the first block rendered with playing
    // set triggers a reset on the audio thread.
    playHead.playing = true;
    // One 32-sample block of constant 0.5 is rendered while the transport starts. With a latency
    // of 96 the next output holds zeros for samples 0 to 63, the 0.5 block for 64 to 95, and from
    // 96 the new signal starting at its own index 0, because each render call counts its samples
    // from zero.
    render (processor, [] (int, int) { return 0.5f; }, 32, 32, true);
    out = render (processor, signal, 256, 64, true);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
        {
            const float expected = i < latency - 32 ? 0.0f : i < latency ? 0.5f : signal (c, i - latency);
            ASSERT_EQ (out[(size_t) c][(size_t) i], expected) << c << " " << i;
        }
}

//==============================================================================
TEST (ProcessorSpine, CardSelectionIsClampedAndAnnouncedOncePerParameter)
{
    // Requests are clamped into the card range, 7 to 5 and -1 to 0, and the clamped value is what
    // the getter, the graph's atomic selection and the saveable state all hold. Each call
    // announces six parameter-info changes, even when the card is already selected, as the
    // repeated request for 3 shows.
    PluginProcessor processor;
    ParameterInfoCounter counter;
    processor.addListener (&counter);

    const std::pair<int, int> cases[] { { 7, 5 }, { -1, 0 }, { 3, 3 }, { 3, 3 }, { 0, 0 } };

    for (auto [requested, inserted] : cases)
    {
        counter.changes = 0;
        processor.setDSPSelection (requested);
        EXPECT_EQ (processor.getDSPSelection(), inserted);
        EXPECT_EQ (processor.graph.selection.load(), inserted);
        EXPECT_EQ ((int) processor.saveableState().getProperty ("dspSelection"), inserted);
        EXPECT_EQ (counter.changes, 6) << requested;
    }

    processor.removeListener (&counter);
}

// The counter is attached after prepareToPlay, so only the changes made in this test are counted.
TEST (ProcessorSpine, HostRefreshesArriveAtOnceExceptFromTheAudioThread)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    ParameterInfoCounter counter;
    processor.addListener (&counter);

    // A host thread restoring a project hears of the new card's names at once, on its own thread.
    std::thread::id hostThreadId;
    // This thread has never run a block, so the processor treats it as a host thread and announces
    // the six changes synchronously on it.
    std::thread hostThread ([&]
    {
        hostThreadId = std::this_thread::get_id();
        processor.setDSPSelection (CANYON);
    });
    hostThread.join();
    EXPECT_EQ (counter.changes, 6);
    EXPECT_EQ (counter.lastThread, hostThreadId);

    // Switch automation on the audio thread (one that runs blocks), which may not wait for a host:
    // the wheel's sync change is announced once, later, on the message thread.
    processor.setDSPSelection (NOTCHES);
    // Switching to NOTCHES above announced its own changes; the count is cleared so only the
    // automation's announcement is measured.
    counter.changes = 0;
    std::thread audioThread ([&]
    {
        // Rendering a block first marks this thread as the audio thread, so the parameter change
        // made right after it must not announce from here.
        render (processor, [] (int, int) { return 0.0f; }, 256, 256);
        processor.getParameters()[1]->setValueNotifyingHost (1.0f);
    });
    audioThread.join();
    EXPECT_EQ (counter.changes, 0);
    // The deferred announcement arrives once, on the thread pumping messages, and parameter 2 then
    // reports 14 steps.
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return counter.changes == 1; }));
    EXPECT_EQ (counter.lastThread, std::this_thread::get_id());
    EXPECT_EQ (processor.getParameters()[2]->getNumSteps(), 14);

    processor.removeListener (&counter);
}

// A host may create and destroy the plug-in on a thread of its own while the message thread runs
// the processor's timer; refreshes still pending from the audio thread are then dropped, and no
// timer callback reaches into a processor that is being destroyed.
TEST (ProcessorSpine, DestroyingOnAHostThreadStopsTheTimerFirst)
{
    // Eight rounds vary the wait before destruction, 0, 7, 14, 21, 28, 35, 42 and 4 ms, so the
    // destruction lands at different points of the message thread's timer work, which this thread
    // keeps pumping until the host thread finishes.
    for (int round = 0; round < 8; ++round)
    {
        std::atomic<bool> done { false };
        std::thread hostThread ([&]
        {
            auto processor = std::make_unique<PluginProcessor>();
            processor->prepareToPlay (48000.0, 256);

            for (int block = 0; block < 4; ++block)
            {
                render (*processor, [] (int, int) { return 0.0f; }, 256, 256);
                // Setting a parameter right after a rendered block, on what is now the audio
                // thread, leaves a refresh pending for the message thread; cards 1 to 4 are
                // selected along the way.
                processor->getParameters()[1]->setValueNotifyingHost (block % 2 == 0 ? 1.0f : 0.0f);
                processor->setDSPSelection (1 + block);
            }

            juce::Thread::sleep (round * 7 % 45);
            // This resets the unique_ptr and so destroys the processor on the host thread, not a
            // call to the processor's reset.
            processor.reset();
            done = true;
        });

        EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return done.load(); })) << round;
        hostThread.join();
    }
}

// The loaded preset's key and name are the message thread's values: a processor built on a host's
// thread leaves them to the message thread (whose change notifications would otherwise read them
// while that thread still sets them), and a state saved meanwhile holds what it set.
TEST (ProcessorSpine, BuiltOnAHostThreadItLeavesThePresetValuesToTheMessageThread)
{
    // The processor is built and joined on a separate thread, so until messages are pumped its
    // preset path and name are still void values, then become empty strings set by the message
    // thread.
    std::unique_ptr<PluginProcessor> processor;
    std::thread ([&processor] { processor = std::make_unique<PluginProcessor>(); }).join();

    EXPECT_TRUE (processor->getPresetPath().getValue().isVoid());
    EXPECT_TRUE (processor->getPresetName().getValue().isVoid());

    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return processor->getPresetPath().getValue().isString()
                                                                 && processor->getPresetName().getValue().isString(); }));
    EXPECT_EQ (processor->getPresetPath().toString(), juce::String());
    EXPECT_EQ (processor->getPresetName().toString(), juce::String());
}

// JUCE's LV2 wrapper sends the host a parameter's value in its next run only when its listeners
// heard of a change; an LV2 host has no other way to learn the values. So under LV2 the processor
// reports every value after preparation (instantiation) and after a restore; other formats read
// the values themselves and must not see edits that nobody made.
TEST (ProcessorSpine, AnLV2HostHearsEveryValueAfterPreparationAndRestore)
{
    // Keeps the last value reported for each parameter index; info changes are ignored.
    struct ValueRecorder : juce::AudioProcessorListener
    {
        std::map<int, float> reported;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { reported[index] = value; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    // For every parameter, asserts that a report exists exactly when one is expected and that it
    // matches the current value, then clears the recorder so the next check starts empty.
    auto expectReported = [] (ValueRecorder& recorder, PluginProcessor& processor, bool expected)
    {
        for (auto* parameter : processor.getParameters())
        {
            const auto found = recorder.reported.find (parameter->getParameterIndex());
            ASSERT_EQ (found != recorder.reported.end(), expected) << parameter->getParameterIndex();

            if (expected)
                EXPECT_EQ (found->second, parameter->getValue()) << parameter->getParameterIndex();
        }

        recorder.reported.clear();
    };

    juce::MemoryBlock state;
    {
        PluginProcessor source;
        // Parameter 4 is moved away from its default so the restore below has a value it can be
        // seen to apply.
        source.getParameters()[4]->setValueNotifyingHost (0.25f);
        source.getStateInformation (state);
    }

    for (auto format : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3 })
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (format));
        // The wrapper type is taken from this setting when the processor is built, and it is put
        // back to undefined straight after so processors built later are not affected.
        juce::AudioProcessor::setTypeOfNextNewPlugin (format);
        PluginProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        ValueRecorder recorder;
        processor.addListener (&recorder);
        const bool isLV2 = format == juce::AudioProcessor::wrapperType_LV2;

        processor.prepareToPlay (48000.0, 256);
        // Under LV2 preparation reports every parameter; under VST3 none may be reported.
        expectReported (recorder, processor, isLV2);

        processor.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (processor.getParameters()[4]->getValue(), 0.25f);
        // Only LV2 is checked for reports after the restore; for both formats the restored value
        // must be 0.25.
        if (isLV2)
            expectReported (recorder, processor, true);

        processor.removeListener (&recorder);
    }
}

//==============================================================================
TEST (StateBlob, FreshStateHoldsTheContainerFieldsAndSevenParameters)
{
    // A saved blob is an 8-byte header, the XML text on a single line and a closing zero. The
    // stored length equals the blob size minus 9, the text's bytes without the header or the zero.
    // Attributes must come in a fixed order, followed by one child element for each of the seven
    // parameters.
    PluginProcessor processor;
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    // More than 9 bytes means the header, at least one byte of text and the closing zero are
    // present before the bytes are read.
    ASSERT_GT (blob.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (blob.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (bytes + 8));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters "));
    EXPECT_FALSE (text.containsChar ('\n'));

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "");
    EXPECT_EQ (xml->getStringAttribute ("companyName"), "Quillbird");
    EXPECT_EQ (xml->getStringAttribute ("pluginName"), "QBNimbra");
    EXPECT_EQ (xml->getStringAttribute ("version"), NIMBRA_VERSION);
    EXPECT_EQ (xml->getIntAttribute ("dspSelection"), 1);
    EXPECT_TRUE (xml->hasAttribute ("presetPath"));
    EXPECT_EQ (xml->getStringAttribute ("presetPath"), "");
    EXPECT_EQ (xml->getNumChildElements(), 7);

    const juce::StringArray expectedOrder { "presetName", "companyName", "pluginName", "version", "dspSelection", "presetPath" };
    for (int i = 0; i < expectedOrder.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), expectedOrder[i]);
}

// Each save must build the product state exactly once, so after the third save the count is three;
// every blob must still decode and carry the card and a presetPath attribute.
TEST (StateBlob, EachSaveCopiesAndWritesTheStateOnce)
{
    SaveCountingProcessor processor;
    processor.setDSPSelection (CANYON);

    for (int save = 1; save <= 3; ++save)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        EXPECT_EQ (processor.statesBuilt, save);

        const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getIntAttribute ("dspSelection"), CANYON);
        EXPECT_TRUE (xml->hasAttribute ("presetPath"));
    }
}

// The restore brings back the card, a fractional knob value, the bypass flag and a path inside the
// user preset folder; the path must not remain as a property of the parameter tree after the
// restore.
TEST (StateBlob, RoundTripRestoresValuesCardAndPresetPath)
{
    PluginProcessor source;
    source.setDSPSelection (DEATH_FLANGE);
    source.getParameterState().getParameter ("KNOB2")->setValueNotifyingHost (0.123f);
    source.getParameterState().getParameter ("BYPASS")->setValueNotifyingHost (1.0f);
    const auto keptPath = source.getPresetManager().userPresetFolder.getChildFile ("Mine.preset").getFullPathName();
    source.getPresetPath() = keptPath;

    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    PluginProcessor target;
    target.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (target.getDSPSelection(), DEATH_FLANGE);
    EXPECT_NEAR (valueOf (target, "KNOB2"), 0.123f, 1.0e-6f);
    EXPECT_EQ (valueOf (target, "BYPASS"), 1.0f);
    EXPECT_EQ (target.getPresetPath().toString(), keptPath);
    EXPECT_FALSE (target.getParameterState().state.hasProperty ("presetPath"));
}

// KNOB1 and the preset path are set directly so a partial restore would show; the path is assigned
// rather than restored, which is why a $FACTORY path that the restore filter would drop can stand
// here.
TEST (StateBlob, RefusedBlobsLeaveTheStateUnchanged)
{
    PluginProcessor processor;
    processor.getParameterState().getParameter ("KNOB1")->setValueNotifyingHost (0.3f);
    processor.getPresetPath() = "$FACTORY/Unchanged.preset";

    const juce::MemoryBlock valid = blobFromText (validStateXml);
    juce::MemoryBlock eightBytes (valid.getData(), 8);

    // The oversized blob keeps a valid header and text and is only padded with zeros past
    // QBProcessor::maximumStateSize, so its size alone must cause the refusal.
    juce::MemoryBlock oversized = blobFromText (validStateXml);
    oversized.setSize ((size_t) QBProcessor::maximumStateSize + 1, true);

    // Each blob fails one check: only a header, a wrong magic word, a stored length of 0, text
    // that is not XML, a root other than Parameters, and a size over the limit.
    const std::pair<const char*, juce::MemoryBlock> refused[] {
        { "8 bytes", eightBytes },
        { "wrong magic", blobFromText (validStateXml, 0x12345678) },
        { "stored length 0", blobFromText (validStateXml, 0x21324356, -(int) juce::String (validStateXml).getNumBytesAsUTF8() - 1) },
        { "not XML", blobFromText ("this is not xml at all") },
        { "foreign root", blobFromText ("<?xml version=\"1.0\"?> <Settings dspSelection=\"4\"/>") },
        { "larger than 1 MiB", oversized },
    };

    for (const auto& [name, blob] : refused)
    {
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_NEAR (valueOf (processor, "KNOB1"), 0.3f, 1.0e-6f) << name;
        // NOTCHES is the card a fresh processor starts on, so an unchanged card shows that no
        // refused blob reached the selection.
        EXPECT_EQ (processor.getDSPSelection(), NOTCHES) << name;
        EXPECT_EQ (processor.getPresetPath().toString(), "$FACTORY/Unchanged.preset") << name;
    }

    // A null pointer with size 0 is refused the same way.
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (processor.getDSPSelection(), NOTCHES);
}

// Roots in lower, upper and mixed case are all accepted, and a stored length 5000 bytes past the
// data is cut to what is there; afterwards a save writes the Parameters root and a preset saved
// from the restored state reads back as valid.
TEST (StateBlob, AcceptsTheRootInAnyCaseAndCutsAnOverlongLength)
{
    // A fresh temporary folder holds the presets saved per root case and is removed at the end.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("nimbra-root-case", "");
    ASSERT_TRUE (folder.createDirectory());

    for (const char* root : { "parameters", "PARAMETERS", "Parameters" })
    {
        PluginProcessor processor;
        auto text = juce::String (validStateXml).replace ("Parameters", root);
        const auto blob = blobFromText (text, 0x21324356, 5000);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());

        EXPECT_EQ (processor.getDSPSelection(), CANYON) << root;
        EXPECT_NEAR (valueOf (processor, "WHEEL"), 0.75f, 1.0e-6f) << root;
        EXPECT_EQ (processor.getPresetPath().toString(), "") << root;

        // What is saved afterwards has the root that every reader expects.
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "Parameters") << root;

        const auto preset = folder.getChildFile (juce::String (root) + " root.preset");
        processor.getPresetManager().savePresetAs (preset);
        EXPECT_TRUE (QBPresetManager::readPresetFile (preset).isValid()) << root;
    }

    folder.deleteRecursively();
}

// KNOB2 is read before the restore so its default can be compared after the NaN entry falls back
// to it.
TEST (StateBlob, HostileValuesAreBroughtIntoRange)
{
    PluginProcessor processor;
    // A value that is not a finite number falls back to the parameter's default at restore time.
    const float defaultKnob2 = processor.getParameterState().getParameter ("KNOB2")->getDefaultValue();

    const auto blob = blobFromText ("<?xml version=\"1.0\"?> <Parameters dspSelection=\"17\">"
                                    "<PARAM id=\"KNOB1\" value=\"7.5\"/><PARAM id=\"KNOB2\" value=\"nan\"/>"
                                    "<PARAM id=\"KNOB3\" value=\"-3\"/><PARAM id=\"KNOB4\" value=\"inf\"/>"
                                    "<PARAM id=\"WHEEL\" value=\"banana\"/></Parameters>");
    // dspSelection 17 is clamped to the highest card, 7.5 and -3 to the ends of the normalised
    // range, and inf and banana are only required to leave finite values; the clamped card is also
    // what the parameter tree's dspSelection property holds.
    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (processor.getDSPSelection(), MICRO_PITCH_SHIFT);
    EXPECT_EQ ((int) processor.getParameterState().state.getProperty ("dspSelection"), MICRO_PITCH_SHIFT);
    EXPECT_EQ (valueOf (processor, "KNOB1"), 1.0f);
    EXPECT_NEAR (valueOf (processor, "KNOB2"), defaultKnob2, 1.0e-6f);
    EXPECT_EQ (valueOf (processor, "KNOB3"), 0.0f);

    for (auto* parameter : processor.getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue()));
}

// A state with no dspSelection attribute selects NONE, not the card 1 a fresh processor starts on,
// while the parameter values it does carry are still applied.
TEST (StateBlob, WithoutACardNoneIsInsertedAndTheValuesKept)
{
    PluginProcessor processor;
    const auto blob = blobFromText ("<?xml version=\"1.0\"?> <Parameters><PARAM id=\"KNOB1\" value=\"0.9\"/></Parameters>");
    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (processor.getDSPSelection(), NONE);
    EXPECT_NEAR (valueOf (processor, "KNOB1"), 0.9f, 1.0e-6f);
}

// Inside the user folder a path is kept even if the file does not exist, as long as it ends in
// .preset and stays inside the folder; the .txt name and the path climbing out with .. are
// dropped. Outside it, the only path kept here is the regular preset file that savePresetAs wrote;
// a relative path, an unknown $FACTORY name, a FIFO, a link to /dev/zero, a file one byte over
// QBPresetFiles::maximumFileSize and a directory named like a preset are all dropped.
TEST (StateBlob, OnlySafePresetPathsAreKept)
{
    PluginProcessor processor;
    const auto userFolder = processor.getPresetManager().userPresetFolder;

    // Outside the user folder: a preset the user saved there, and what a read could block on or
    // that is too large to read.
    const auto elsewhere = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("nimbra-elsewhere", "");
    ASSERT_TRUE (elsewhere.getChildFile ("Folder.preset").createDirectory());
    const auto saved = elsewhere.getChildFile ("Saved Elsewhere.preset");
    processor.getPresetManager().savePresetAs (saved);
    ASSERT_TRUE (saved.existsAsFile());
    const auto pipe = elsewhere.getChildFile ("Pipe.preset");
    // mkfifo comes from sys/stat.h and creates a named pipe, a path that a read could block on.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    const auto device = elsewhere.getChildFile ("Device.preset");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (device, false));
    const auto oversized = elsewhere.getChildFile ("Oversized.preset");
    ASSERT_TRUE (oversized.replaceWithText (juce::String::repeatedString (" ", (int) QBPresetFiles::maximumFileSize + 1)));
    // The path is cleared after the save so no path left by it carries into the cases below.
    processor.getPresetPath().setValue (juce::String());

    const std::pair<juce::String, bool> cases[] {
        { "", true },
        { userFolder.getChildFile ("Mine.preset").getFullPathName(), true },
        { userFolder.getChildFile ("Sub/Deeper.preset").getFullPathName(), true },
        { userFolder.getFullPathName() + "/../../Escape.preset", false },
        { userFolder.getChildFile ("Mine.txt").getFullPathName(), false },
        { "/etc/passwd", false },
        { "/tmp/Elsewhere.preset", false },
        { "relative/Path.preset", false },
        { "$FACTORY/Not A Factory Preset.preset", false },
        { saved.getFullPathName(), true },
        { pipe.getFullPathName(), false },
        { device.getFullPathName(), false },
        { oversized.getFullPathName(), false },
        { elsewhere.getChildFile ("Folder.preset").getFullPathName(), false },
    };

    for (const auto& [path, kept] : cases)
    {
        // Only the presetPath attribute of the valid state changes between cases, so the path
        // alone decides what is kept.
        const auto text = juce::String (validStateXml).replace ("presetPath=\"\"", "presetPath=\"" + path + "\"");
        const auto blob = blobFromText (text);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (processor.getPresetPath().toString(), kept ? path : juce::String()) << path;
    }

    elsewhere.deleteRecursively();
}

//==============================================================================
TEST (ContainerFiles, ConstructionCreatesOnlyThePresetFolders)
{
    // The container folder is removed first, so the listing shows exactly what building and
    // destroying one processor creates: the Presets folder and its User subfolder, with no
    // settings or other files.
    QBProcessor::location.deleteRecursively();

    {
        PluginProcessor processor;
    }

    juce::StringArray found;
    for (const auto& entry : juce::RangedDirectoryIterator (QBProcessor::location, true, "*", juce::File::findFilesAndDirectories))
        found.add (entry.getFile().getRelativePathFrom (QBProcessor::location) + (entry.isDirectory() ? "/" : ""));

    // Sorting makes the joined listing independent of the order in which the directory iterator
    // returns entries.
    found.sort (false);
    EXPECT_EQ (found.joinIntoString (","), "Presets/,Presets/User/");
}

TEST (ContainerFiles, SettingsFileIsNamedAfterTheApplication)
{
    // The settings file is deleted first so its existence afterwards proves it was written for
    // this processor, once the processor with the stored sizeRatio value has gone out of scope.
    const auto settings = QBProcessor::location.getChildFile ("QBNimbra.settings");
    settings.deleteFile();

    {
        PluginProcessor processor;
        auto* store = processor.getApplicationProperties().getUserSettings();
        ASSERT_NE (store, nullptr);
        EXPECT_EQ (store->getFile(), settings);
        store->setValue ("sizeRatio", 0.5);
    }

    ASSERT_TRUE (settings.existsAsFile());
    auto xml = juce::parseXML (settings);
    ASSERT_NE (xml, nullptr);
    // PROPERTIES is the root that juce::PropertiesFile writes in its XML format.
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
    settings.deleteFile();
}

//==============================================================================
TEST (ProcessorCards, EveryCardChangesTheSoundAndTheLimiterBoundsIt)
{
    // Each sample's value is seeded by its index and channel, so the noise is the same on every
    // call and noise (c, i - latency) gives the exact delayed input; values lie between -0.75 and
    // 0.75.
    auto noise = [] (int channel, int i)
    {
        juce::Random random ((juce::int64) (i * 2 + channel + 1));
        return 1.5f * (random.nextFloat() - 0.5f);
    };

    for (int card = NOTCHES; card <= MICRO_PITCH_SHIFT; ++card)
    {
        PluginProcessor processor;
        processor.setDSPSelection (card);
        // Each card gets its own defaults before preparing, so the sound comes from that card's
        // starting settings.
        processor.resetToDefaults (card);
        processor.prepareToPlay (48000.0, 512);
        const int latency = processor.getLatencySamples();

        const auto out = render (processor, noise, 48000, 512);

        double difference = 0.0;
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_TRUE (testing_support::allFinite (out[(size_t) c])) << card;
            // The input peaks near 0.75, so this bound checks that the output never exceeds full
            // scale for any card.
            EXPECT_LE (testing_support::peak (out[(size_t) c]), 1.0f) << card;

            // Only the second half second is compared, and the sum over both channels is divided
            // by 48000, the number of samples added; an average absolute difference above 0.01
            // means the card really altered the delayed input.
            for (int i = 24000; i < 48000; ++i)
                difference += std::abs (out[(size_t) c][(size_t) i] - noise (c, i - latency));
        }

        EXPECT_GT (difference / 48000.0, 0.01) << "card " << card << " leaves the signal as it is";
    }
}

TEST (ProcessorCards, AResetKeepsOnlyTheCanyonTail)
{
    auto burstThenSilence = [] (int channel, int i)
    {
        juce::Random random ((juce::int64) (i * 2 + channel + 1));
        // The burst lasts 9600 samples, 0.2 s at 48 kHz, and the render runs 14400 samples, so the
        // last 4800 samples before the reset are already silence.
        return i < 9600 ? 0.8f * (random.nextFloat() - 0.5f) : 0.0f;
    };
    auto silence = [] (int, int) { return 0.0f; };

    for (int card = NOTCHES; card <= MICRO_PITCH_SHIFT; ++card)
    {
        PluginProcessor processor;
        processor.setDSPSelection (card);
        processor.resetToDefaults (card);
        processor.prepareToPlay (48000.0, 480);

        render (processor, burstThenSilence, 14400, 480);
        processor.reset();

        // The limiter's look-ahead still holds the last 2 ms from before the reset.
        const auto out = render (processor, silence, 9600, 480);
        // The second argument to peak is 200, more than the 96-sample look-ahead at 48 kHz; Canyon
        // must still sound above 1.0e-4, every other card must stay below 1.0e-6.
        const float tail = std::max (testing_support::peak (out[0], 200), testing_support::peak (out[1], 200));

        if (card == CANYON)
            EXPECT_GT (tail, 1.0e-4f) << "the reverb tail goes on after a reset";
        else
            EXPECT_LT (tail, 1.0e-6f) << "card " << card << " restarts from silence";
    }
}
