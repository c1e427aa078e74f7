#include <gtest/gtest.h>

#include "tests/support/HostedPlugins.h"
#include "tests/support/TestProcessing.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

// The built VST3 and LV2 driven as a strict host validator would: every sample rate from 8 to
// 384 kHz, blocks from 1 sample to 4096 and of random sizes, mono and stereo input, every card,
// automation and card changes while audio runs, state carried between instances, silence once the
// tails have decayed, and the editor opened and closed while audio runs. All randomness is seeded.

namespace
{
using testing_support::hostStateWithCard;
using testing_support::pumpMessagesUntil;

constexpr int numCards = 6;

// The tail the plug-in reports to a VST3 host (an LV2 host has no way to ask for it).
constexpr double reportedTailSeconds = 20.0;
// The limiter holds the output at 0.99; its attack, which starts the look-ahead before a peak,
// reaches the full reduction only as the peak arrives, which lets a sudden step pass up to
// 0.99 / (1 - e^-2pi), about 0.9919, at any rate.
constexpr float outputBound = 0.99f / (1.0f - 0.00187f) + 1.0e-4f;

// Block sizes of 0 here mean random sizes from 1 to this.
constexpr int largestRandomBlock = 1024;

struct ValidationCase
{
    const char* name;
    double rate;
    int blockSize;
    bool monoIn;
};

// Each rate once at least, each block size once at least, both input layouts, and the costly
// combinations (one-sample blocks, the highest rates) kept apart.
const ValidationCase validationCases[] {
    { "8kHzBlocksOf1Stereo", 8000.0, 1, false },
    { "22kHzBlocksOf17Mono", 22050.0, 17, true },
    { "44kHzRandomBlocksStereo", 44100.0, 0, false },
    { "48kHzBlocksOf64Mono", 48000.0, 64, true },
    { "48kHzBlocksOf1Stereo", 48000.0, 1, false },
    { "88kHzBlocksOf4096Stereo", 88200.0, 4096, false },
    { "96kHzRandomBlocksMono", 96000.0, 0, true },
    { "192kHzBlocksOf512Stereo", 192000.0, 512, false },
    { "384kHzBlocksOf4096Mono", 384000.0, 4096, true },
    { "384kHzRandomBlocksStereo", 384000.0, 0, false },
};

struct Format
{
    const char* name;
    bool isVST3;
};

const Format formats[] { { "VST3", true }, { "LV2", false } };

// Test listings name the cases instead of printing their bytes.
void PrintTo (const ValidationCase& validationCase, std::ostream* os) { *os << validationCase.name; }
void PrintTo (const Format& format, std::ostream* os) { *os << format.name; }

std::unique_ptr<juce::AudioPluginInstance> load (const Format& format, double rate, int blockSize)
{
    return format.isVST3 ? testing_support::loadVST3 (rate, blockSize) : testing_support::loadLV2 (rate, blockSize);
}

void restore (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& hostState)
{
    ASSERT_FALSE (hostState.isEmpty());
    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

// Plays blocks through the plug-in the way a host's audio thread does and checks every output
// sample as it goes: finite, and within the limiter's bound.
class AudioRun
{
public:
    AudioRun (juce::AudioPluginInstance& pluginToRun, int blockSizeOrZero, int seed)
        : plugin (pluginToRun), blockSize (blockSizeOrZero), random (seed)
    {
    }

    // `input` gives each sample; returns the largest magnitude played.
    float play (int numSamples, const std::function<float (int channel, int index)>& input)
    {
        const int maxBlock = blockSize > 0 ? blockSize : largestRandomBlock;
        juce::AudioBuffer<float> buffer (2, maxBlock);
        juce::MidiBuffer midi;
        float largest = 0.0f;

        for (int done = 0; done < numSamples;)
        {
            const int n = juce::jmin (numSamples - done, blockSize > 0 ? blockSize : 1 + random.nextInt (maxBlock));
            buffer.setSize (2, n, false, false, true);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, input (c, position + done + i));

            plugin.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
            {
                for (int i = 0; i < n; ++i)
                {
                    const float sample = buffer.getSample (c, i);

                    if (! std::isfinite (sample) || std::abs (sample) > outputBound)
                    {
                        ADD_FAILURE() << "sample " << sample << " at " << position + done + i << " on channel " << c;
                        return std::numeric_limits<float>::infinity();
                    }

                    largest = juce::jmax (largest, std::abs (sample));
                }
            }

            done += n;
        }

        position += numSamples;
        return largest;
    }

private:
    juce::AudioPluginInstance& plugin;
    const int blockSize;
    juce::Random random;
    int position = 0;
};

// Sets random values on the plug-in's parameters, the two-state ones between their states too,
// as a host's automation lanes do.
void automateRandomly (juce::AudioPluginInstance& plugin, juce::Random& random, int changes)
{
    auto& parameters = plugin.getParameters();

    for (int i = 0; i < changes && ! parameters.isEmpty(); ++i)
        parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
}

float noise (juce::Random& random) { return 0.5f * (random.nextFloat() * 2.0f - 1.0f); }

class HostValidation : public ::testing::TestWithParam<std::tuple<Format, ValidationCase>> {};

std::string nameOf (const ::testing::TestParamInfo<HostValidation::ParamType>& info)
{
    return std::string (std::get<0> (info.param).name) + "_" + std::get<1> (info.param).name;
}
} // namespace

// Every card plays through automation that arrives while audio runs; on the VST3 the host also
// changes the card then (an LV2 host may not restore state while the plug-in runs). Afterwards
// silence in gives silence out once the tails have decayed, within the tail the plug-in reports.
TEST_P (HostValidation, EveryCardPlaysCleanlyThroughAutomationAndCardChangesAndFallsSilent)
{
    const auto& [format, validation] = GetParam();
    const int maxBlock = validation.blockSize > 0 ? validation.blockSize : largestRandomBlock;

    auto plugin = load (format, validation.rate, maxBlock);
    ASSERT_NE (plugin, nullptr);

    // The LV2 bundle declares its stereo input in its description, so only the VST3 host can
    // switch to a mono input; the LV2 plays the same signal on both channels instead.
    juce::AudioProcessor::BusesLayout monoIn;
    monoIn.inputBuses.add (juce::AudioChannelSet::mono());
    monoIn.outputBuses.add (juce::AudioChannelSet::stereo());
    const bool monoLayout = validation.monoIn && format.isVST3;

    if (monoLayout)
        ASSERT_TRUE (plugin->setBusesLayout (monoIn));

    plugin->prepareToPlay (validation.rate, maxBlock);

    AudioRun run (*plugin, validation.blockSize, 19);
    juce::Random random (23);
    juce::Random inputNoise (29);
    auto input = [&] (int channel, int) { return validation.monoIn && channel == 1 ? 0.0f : noise (inputNoise); };
    const int samplesPerCard = juce::jmax (2048, (int) (validation.rate * 0.05));

    for (int card = 0; card < numCards; ++card)
    {
        SCOPED_TRACE ("card " + std::to_string (card));
        restore (*plugin, hostStateWithCard (*plugin, format.isVST3, card));

        // The host's UI thread automates (and on the VST3 changes the card) while audio runs.
        std::atomic<bool> audioDone { false };
        float largest = 0.0f;
        std::thread audio ([&]
        {
            largest = run.play (samplesPerCard, input);
            audioDone = true;
        });

        juce::Random uiRandom (31 + card);
        const auto nextCardState = hostStateWithCard (*plugin, format.isVST3, (card + 1) % numCards);

        for (int step = 0; ! audioDone; ++step)
        {
            automateRandomly (*plugin, uiRandom, 2);

            if (format.isVST3 && step == 3)
                restore (*plugin, nextCardState);

            pumpMessagesUntil ([] { return false; }, 2);
        }

        audio.join();
        EXPECT_GT (largest, 0.0f) << "the plug-in played nothing";
        automateRandomly (*plugin, random, 7);
    }

    // Silence once every tail has decayed: a tenth of a second below -100 dB.
    const int window = juce::jmax (maxBlock, (int) (validation.rate * 0.1));
    const int tailSamples = (int) (reportedTailSeconds * validation.rate);
    float last = 1.0f;
    std::thread audio ([&]
    {
        for (int played = 0; played <= tailSamples && last > 1.0e-5f; played += window)
            last = run.play (window, [] (int, int) { return 0.0f; });
    });
    audio.join();
    EXPECT_LE (last, 1.0e-5f) << "still sounding after the reported tail";


    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostValidation,
                          ::testing::Combine (::testing::ValuesIn (formats), ::testing::ValuesIn (validationCases)), nameOf);

//==============================================================================
namespace
{
class HostValidationPerFormat : public ::testing::TestWithParam<Format> {};

std::string formatName (const ::testing::TestParamInfo<Format>& info) { return info.param.name; }
} // namespace

// A project saved with one instance and opened into another sounds the same, on every card and
// with the two-state parameters automated between their states.
TEST_P (HostValidationPerFormat, StateRestoredIntoAnotherInstanceGivesIdenticalOutput)
{
    const auto& format = GetParam();

    for (int card = 0; card < numCards; ++card)
    {
        SCOPED_TRACE ("card " + std::to_string (card));
        auto source = load (format, 48000.0, 256);
        auto target = load (format, 48000.0, 256);
        ASSERT_TRUE (source != nullptr && target != nullptr);
        source->prepareToPlay (48000.0, 256);
        target->prepareToPlay (48000.0, 256);

        restore (*source, hostStateWithCard (*source, format.isVST3, card));
        juce::Random random (41 + card);
        automateRandomly (*source, random, 12);

        // An LV2 host hands its values over in the next run, so the source plays first and is
        // saved afterwards; its first block already runs with the values.
        auto play = [] (juce::AudioPluginInstance& plugin)
        {
            juce::Random noiseSource (43);
            const auto out = testing_support::renderOnAudioThread (plugin, [&] (int, int) { return noise (noiseSource); }, 8192, 256);
            auto joined = out[0];
            joined.insert (joined.end(), out[1].begin(), out[1].end());
            return joined;
        };

        const auto sourceOut = play (*source);

        juce::MemoryBlock saved;
        source->getStateInformation (saved);
        restore (*target, saved);
        const auto targetOut = play (*target);

        ASSERT_EQ (sourceOut.size(), targetOut.size());
        for (size_t i = 0; i < sourceOut.size(); ++i)
            ASSERT_EQ (sourceOut[i], targetOut[i]) << "sample " << i;
    }
}

// A host opens and closes the editor while the audio thread keeps playing.
TEST_P (HostValidationPerFormat, EditorOpensAndClosesWhileAudioRuns)
{
    const auto& format = GetParam();
    auto plugin = load (format, 48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    plugin->prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        AudioRun run (*plugin, 256, 3);
        juce::Random noiseSource (5);

        while (! stop)
        {
            run.play (256, [&] (int, int) { return noise (noiseSource); });
            ++blocks;
        }
    });

    for (int round = 0; round < 3; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);

        const int before = blocks;
        EXPECT_TRUE (pumpMessagesUntil ([&] { return blocks > before + 20; }));
        pumpMessagesUntil ([] { return false; }, 100);

        testing_support::closeHostedEditor (*plugin, editor);
        pumpMessagesUntil ([] { return false; }, 20);
    }

    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), 60);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostValidationPerFormat, ::testing::ValuesIn (formats), formatName);
