#include <gtest/gtest.h>

#include "source/PluginProcessor.h"
#include "tests/support/TestProcessing.h"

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
