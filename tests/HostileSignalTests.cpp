#include <gtest/gtest.h>

#include "source/PluginProcessor.h"
#include "source/dsp/engines/limiter.h"
#include "tests/support/TestProcessing.h"

#include <cstdint>
#include <functional>

// Signals no instrument produces: samples near the largest float, and sample rates far below any
// audio interface's. The output stays finite, and the cards sound again afterwards.

namespace
{
float sine (int channel, int i) { return 0.5f * std::sin (0.031f * (float) i + (float) channel); }
}

TEST (HostileSignals, OneBlockOfHugeFiniteSamplesNeverMakesAnyCardOutputNonFinite)
{
    constexpr int block = 512;

    for (float amplitude : { 1.0e32f, 1.0e35f, 3.4e38f })
    {
        for (int card = NOTCHES; card <= MICRO_PITCH_SHIFT; ++card)
        {
            PluginProcessor processor;
            processor.setDSPSelection (card);
            processor.resetToDefaults (card);
            processor.prepareToPlay (48000.0, block);

            testing_support::render (processor, sine, 24000, block);
            const auto hit = testing_support::render (processor, [&] (int c, int i) { return amplitude * sine (c, i); }, block, block);
            const auto after = testing_support::render (processor, sine, 48000, block);

            for (size_t c = 0; c < 2; ++c)
            {
                EXPECT_TRUE (testing_support::allFinite (hit[c])) << "card " << card << " at " << amplitude;
                EXPECT_TRUE (testing_support::allFinite (after[c])) << "card " << card << " at " << amplitude;
                EXPECT_GT (testing_support::peak (after[c], 24000), 0.01f) << "card " << card << " stays silent after " << amplitude;
            }
        }
    }
}

TEST (HostileSignals, BelowEightKilohertzTheOutputIsTheDryInputDelayedByTheLatency)
{
    for (double rate : { 1.0, 100.0, 4000.0, 7999.0 })
    {
        for (int card = NONE; card <= MICRO_PITCH_SHIFT; ++card)
        {
            PluginProcessor processor;
            processor.setDSPSelection (card);
            processor.resetToDefaults (card);
            processor.prepareToPlay (rate, 64);
            const int latency = processor.getLatencySamples();
            EXPECT_EQ (latency, (int) (0.002 * rate)) << rate;

            const auto out = testing_support::render (processor, sine, 2048, 64);

            for (size_t c = 0; c < 2; ++c)
                for (int i = 0; i < 2048; ++i)
                    ASSERT_EQ (out[c][(size_t) i], i < latency ? 0.0f : sine ((int) c, i - latency))
                        << "card " << card << " at " << rate << " Hz, sample " << i;

            // Prepared at a usual rate afterwards, the card runs as if the low rate had never been.
            processor.prepareToPlay (48000.0, 64);
            const auto later = testing_support::render (processor, sine, 24000, 64);
            EXPECT_TRUE (testing_support::allFinite (later[0]) && testing_support::allFinite (later[1]))
                << "card " << card << " after " << rate << " Hz";
            EXPECT_GT (testing_support::peak (later[0], 12000), 0.01f) << "card " << card << " after " << rate << " Hz";
        }
    }

    // From 8 kHz on, the cards run.
    PluginProcessor processor;
    processor.setDSPSelection (CANYON);
    processor.resetToDefaults (CANYON);
    processor.prepareToPlay (8000.0, 64);
    const auto out = testing_support::render (processor, sine, 8000, 64);
    EXPECT_TRUE (testing_support::allFinite (out[0]) && testing_support::allFinite (out[1]));
    EXPECT_GT (std::abs (out[0][7000] - sine (0, 7000 - processor.getLatencySamples())), 1.0e-3f);
}

// The look-ahead limiter holds its ceiling of 0.99 whatever reaches it: every card (and none),
// every rate from 22.05 to 384 kHz, and inputs up to the processor's bound of 1000, with long
// flat tops, sudden peaks after the limiter's hold has run out, and dense peaks.
TEST (HostileSignals, NoCardRateOrInputTakesTheOutputAboveTheLimitersCeiling)
{
    struct Input
    {
        const char* name;
        std::function<float (int channel, int index, double rate)> signal;
    };

    const auto square = [] (double hz, int i, double rate) { return std::sin (2.0 * M_PI * hz * i / rate) >= 0.0 ? 1000.0f : -1000.0f; };
    const auto noise = [] (int channel, int i)
    {
        uint32_t x = (uint32_t) i * 2654435761u + (uint32_t) channel * 40503u;
        x ^= x >> 13;
        x *= 1274126177u;
        return (float) (x >> 8) / 8388608.0f - 1.0f;
    };

    // Peaks come 0.11 s apart, just after the limiter's 0.1 s hold of the last one has run out.
    const Input inputs[] {
        { "a square of +-1000 at 441 Hz", [&] (int, int i, double rate) { return square (441.0, i, rate); } },
        { "noise at 4 times full scale", [&] (int c, int i, double) { return 4.0f * noise (c, i); } },
        { "peaks of 1000 every 0.11 s over quiet noise", [&] (int c, int i, double rate)
          { return i % (int) (0.11 * rate) == 0 ? 1000.0f : 0.1f * noise (c, i); } },
    };

    for (int card = NONE; card <= MICRO_PITCH_SHIFT; ++card)
    {
        PluginProcessor processor;
        processor.setDSPSelection (card);
        processor.resetToDefaults (card);

        for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
        {
            processor.prepareToPlay (rate, 512);

            for (const auto& input : inputs)
            {
                const auto out = testing_support::render (processor, [&] (int c, int i) { return input.signal (c, i, rate); },
                                                          (int) (0.25 * rate), 512);

                for (size_t c = 0; c < 2; ++c)
                    EXPECT_LE (testing_support::peak (out[c], 0), limiterDSP::ceiling)
                        << "card " << card << " at " << rate << " Hz, " << input.name << ", channel " << c;
            }
        }
    }
}
