/*
 * Each test runs the same input through the mono code and through the paired or stereo code, then
 * compares the two outputs byte for byte with sameBits. The limiter pair is checked across rates
 * and block sizes, across vector kernels, and with its two limiters set to different rates. The
 * stereo low-pass and high-pass sections are checked against one mono section per channel.
 */
#include <gtest/gtest.h>

#include "tests/support/EngineRender.h"
#include "tests/support/VectorKernels.h"
#include "source/dsp/kernels/StereoFilters.h"
#include "source/dsp/engines/limiter.h"

#include <cstring>

// Processing both channels of a stereo pair in the lanes of one vector must give, channel by
// channel, exactly what the mono code gives: the same bits, not merely close values.

namespace
{
// The sizes are compared first, so memcmp never reads past the shorter signal. A byte compare also
// tells +0 from -0, which a float equality test would not.
bool sameBits (const Signal& a, const Signal& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

// Loud noise with silent stretches and a NaN-free burst, so that holds end and envelopes fall.
Signal limiterInput (uint32_t seed)
{
    // Frames 8000 to 13999 drop by 40 dB and frames 20000 to 20099 go to zero; both stretches lie
    // well inside the 30000 frames.
    Signal s = whiteNoise (30000, seed, 3.0f);
    for (size_t i = 8000; i < 14000; ++i)
        s[i] *= 0.01f;
    for (size_t i = 20000; i < 20100; ++i)
        s[i] = 0.0f;
    return s;
}
} // namespace

TEST (PairedProcessing, TheLimiterPairMatchesTwoMonoLimitersBitForBit)
{
    struct Case { int rate; int blockSize; };
    // The block sizes include ones that are not powers of two, and a block of 1 that makes every
    // frame its own call. At 1000 frames, the 30000 frames split into exactly 30 blocks.
    const Case cases[] { { 48000, 512 }, { 44100, 64 }, { 192000, 1000 }, { 8000, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, blocks of " << c.blockSize);
        const Signal inLeft = limiterInput (3), inRight = limiterInput (4);

        limiterDSP monoLeft, monoRight, pairLeft, pairRight;
        for (auto* limiter : { &monoLeft, &monoRight, &pairLeft, &pairRight })
            limiter->init (c.rate);

        const Signal expectedLeft = renderMono (monoLeft, inLeft, c.blockSize);
        const Signal expectedRight = renderMono (monoRight, inRight, c.blockSize);

        // In place, as the limiter module runs it; a mono block in between keeps the states shared.
        Signal left = inLeft, right = inRight;
        for (size_t start = 0; start < left.size(); start += (size_t) c.blockSize)
        {
            // The last block may be short: with blocks of 512, 58 full blocks cover 29696 frames
            // and a final block of 304 remains.
            const int n = (int) std::min ((size_t) c.blockSize, left.size() - start);
            float* l = left.data() + start;
            float* r = right.data() + start;

            // With blocks of 512 this is frames 2560 to 3071. Each limiter runs alone on that
            // block, in place, starting from the state the pair left it in and handing its state
            // back to the pair.
            if (start == 5 * (size_t) c.blockSize)
            {
                pairLeft.compute (n, &l, &l);
                pairRight.compute (n, &r, &r);
            }
            else
            {
                limiterDSP::computePair (pairLeft, pairRight, n, l, r);
            }
        }

        EXPECT_TRUE (sameBits (left, expectedLeft));
        EXPECT_TRUE (sameBits (right, expectedRight));
    }
}

// Blocks of an odd length, so that chunks end on every kind of remainder.
TEST (PairedProcessing, TheLimiterPairGivesTheSameBitsOnEveryKernel)
{
    expectTheSameBitsOnEveryKernel ([] (Kernels kernels)
    {
        limiterDSP left, right;
        left.init (48000);
        right.init (48000);

        StereoSignal out { limiterInput (7), limiterInput (8) };
        // onAvx2 starts true unless the kernels are sse2 only.
        bool onAvx2 = kernels != Kernels::sse2;

        // Blocks of 301 give 99 full blocks (29799 frames) and a last block of 201.
        for (size_t start = 0; start < out.left.size(); start += 301)
        {
            const int n = (int) std::min ((size_t) 301, out.left.size() - start);
            engine::limitVectorUnit (onAvx2 ? engine::VectorUnit::avx2 : engine::VectorUnit::sse2);
            // Under alternating kernels the unit flips after each block, so chunks go avx2, sse2,
            // avx2 and so on.
            onAvx2 = kernels == Kernels::alternating ? ! onAvx2 : onAvx2;
            limiterDSP::computePair (left, right, n, out.left.data() + start, out.right.data() + start);
        }

        return out;
    });
}

TEST (PairedProcessing, LimitersAtDifferentRatesRunOneAfterTheOther)
{
    // The pair holds one limiter at 48000 Hz and one at 44100 Hz, and each side must still match
    // its own mono limiter exactly.
    const Signal inLeft = limiterInput (5), inRight = limiterInput (6);
    limiterDSP monoLeft, monoRight, pairLeft, pairRight;
    monoLeft.init (48000);
    pairLeft.init (48000);
    monoRight.init (44100);
    pairRight.init (44100);

    const Signal expectedLeft = renderMono (monoLeft, inLeft);
    const Signal expectedRight = renderMono (monoRight, inRight);

    Signal left = inLeft, right = inRight;
    for (size_t start = 0; start < left.size(); start += 512)
    {
        const int n = (int) std::min ((size_t) 512, left.size() - start);
        limiterDSP::computePair (pairLeft, pairRight, n, left.data() + start, right.data() + start);
    }

    EXPECT_TRUE (sameBits (left, expectedLeft));
    EXPECT_TRUE (sameBits (right, expectedRight));
}

TEST (PairedProcessing, StereoFilterSectionsMatchTheMonoSectionsBitForBit)
{
    const Signal inLeft = whiteNoise (20000, 7), inRight = whiteNoise (20000, 8);

    for (float fs : { 44100.0f, 48000.0f, 96000.0f })
    {
        SCOPED_TRACE (fs);
        engine::OutputLowPassCoeffs lowPassCoeffs;
        lowPassCoeffs.set (fs);
        engine::SecondOrderCoeffs highPassCoeffs;
        // The 120 Hz high-pass is prewarped for fs and uses Butterworth damping. One set of
        // coefficients serves both the mono sections and both lanes of the pair.
        highPassCoeffs.set (engine::prewarp (120.0f, fs), engine::kButterworth2Damping);

        engine::OutputLowPass lowLeft, lowRight;
        engine::SecondOrderSection highLeft, highRight;
        engine::stereo::OutputLowPass lowPair;
        engine::stereo::SecondOrderSection highPair;

        Signal expectedLow[2], expectedHigh[2], low[2], high[2];

        for (size_t i = 0; i < inLeft.size(); ++i)
        {
            expectedLow[0].push_back (lowLeft.process (inLeft[i], lowPassCoeffs));
            expectedLow[1].push_back (lowRight.process (inRight[i], lowPassCoeffs));
            expectedHigh[0].push_back (highLeft.highPass (inLeft[i], highPassCoeffs));
            expectedHigh[1].push_back (highRight.highPass (inRight[i], highPassCoeffs));

            // frame packs the two channels into the lanes of one value, and lp[c] and hp[c] read
            // lane c back.
            const auto x = engine::stereo::frame (inLeft[i], inRight[i]);
            const auto lp = lowPair.process (x, lowPassCoeffs);
            const auto hp = highPair.highPass (x, highPassCoeffs);
            for (int c = 0; c < 2; ++c)
            {
                low[c].push_back (lp[c]);
                high[c].push_back (hp[c]);
            }
        }

        for (int c = 0; c < 2; ++c)
        {
            EXPECT_TRUE (sameBits (low[c], expectedLow[c])) << "low-pass, channel " << c;
            EXPECT_TRUE (sameBits (high[c], expectedHigh[c])) << "high-pass, channel " << c;
        }
    }
}
