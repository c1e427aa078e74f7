#include <gtest/gtest.h>

#include "container/processor/QBDelayRing.h"

#include <vector>

// The host-bypass delay: whatever the blocks' lengths against the delay, in place or not, and
// whether a block is played or only pushed, every sample played is the input exactly `delay`
// samples earlier (silence before the first input).

namespace
{
// What a block asks of the ring: play it (into another buffer or in place), or only push it.
enum class Use
{
    play,
    playInPlace,
    push
};

struct BlockRun
{
    const char* name;
    int delay;
    std::vector<int> blocks;
    std::vector<Use> uses;   // per block, repeated from the start when shorter
};

float inputAt (int channel, long index) { return (float) (1 + index + 100000 * channel); }
} // namespace

TEST (DelayRing, PlaysEverySampleExactlyTheDelayLaterWhateverTheBlocks)
{
    const BlockRun runs[] {
        { "blocks shorter than the delay", 96, { 32, 17, 1, 50, 95 }, { Use::play } },
        { "blocks longer than the delay", 88, { 512, 89, 300, 1000 }, { Use::play } },
        { "blocks as long as the delay", 64, { 64, 64, 64 }, { Use::play } },
        { "in place", 44, { 13, 100, 44, 7 }, { Use::playInPlace } },
        { "pushed between played blocks", 96, { 512, 32, 32, 200, 5, 96, 700 }, { Use::push, Use::play, Use::playInPlace } },
        { "no delay", 0, { 32, 5, 512 }, { Use::play, Use::push, Use::playInPlace } },
        { "a long delay", 96000, { 4096, 96000, 50000, 100000 }, { Use::play, Use::push } },
    };

    for (const auto& run : runs)
    {
        SCOPED_TRACE (run.name);
        QBDelayRing<float> ring;
        ring.prepare (2, run.delay);
        long start = 0;

        for (size_t b = 0; b < run.blocks.size(); ++b)
        {
            const int n = run.blocks[b];
            const Use use = run.uses[b % run.uses.size()];

            for (int channel = 0; channel < 2; ++channel)
            {
                std::vector<float> in ((size_t) n), out ((size_t) n, -1.0f);
                for (int i = 0; i < n; ++i)
                    in[(size_t) i] = inputAt (channel, start + i);

                if (use == Use::push)
                {
                    ring.push (channel, in.data(), n);
                    continue;
                }

                float* target = use == Use::playInPlace ? in.data() : out.data();
                ring.process (channel, in.data(), target, n);

                for (int i = 0; i < n; ++i)
                {
                    const long from = start + i - run.delay;
                    ASSERT_EQ (target[i], from < 0 ? 0.0f : inputAt (channel, from)) << "block " << b << ", channel " << channel << ", sample " << i;
                }
            }

            start += n;
        }
    }
}

TEST (DelayRing, ClearSilencesWhatItWouldStillPlay)
{
    QBDelayRing<double> ring;
    ring.prepare (1, 5);

    std::vector<double> block { 1, 2, 3, 4, 5, 6, 7 };
    ring.process (0, block.data(), block.data(), 7);
    ring.clear();

    std::vector<double> next { 8, 9, 10, 11, 12, 13 };
    ring.process (0, next.data(), next.data(), 6);
    EXPECT_EQ (next, (std::vector<double> { 0, 0, 0, 0, 0, 8 }));
}

TEST (DelayRing, BeforePreparationAndOutsideItsChannelsItTouchesNothing)
{
    QBDelayRing<float> ring;
    std::vector<float> in { 1, 2, 3 }, out { -1, -1, -1 };
    ring.process (0, in.data(), out.data(), 3);
    ring.push (0, in.data(), 3);
    EXPECT_EQ (out, (std::vector<float> { -1, -1, -1 }));

    ring.prepare (1, 2);
    ring.process (1, in.data(), out.data(), 3);
    EXPECT_EQ (out, (std::vector<float> { -1, -1, -1 }));
}
