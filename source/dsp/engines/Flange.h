#pragma once

#include "EngineBase.h"
#include "source/dsp/kernels/Lanes8.h"
#include "source/dsp/kernels/StereoFilters.h"
#include "source/dsp/primitives/ControlSmoother.h"
#include "source/dsp/primitives/DelayRing.h"
#include "source/dsp/primitives/NumericRules.h"
#include "source/dsp/primitives/OutputLowPass.h"
#include "source/dsp/primitives/Phase.h"
#include "source/dsp/primitives/Prewarp.h"
#include "source/dsp/primitives/PrimePowerLines.h"
#include "source/dsp/primitives/Rates.h"
#include "source/dsp/primitives/RememberedValue.h"
#include "source/dsp/primitives/SecondOrderSection.h"
#include "source/dsp/primitives/SwitchRamp.h"
#include "source/dsp/primitives/ThirdOrderButterworth.h"

#include <array>
#include <cstdint>
#include <limits>

// The random source of the swept lines: one 32-bit linear congruential state shared by the eight
// lines. Every sample steps it eight times; line 7 takes the first value and line 0 the eighth.
class FlangeNoise
{
public:
    static constexpr int lineCount = 8;

    // (r + 12345) x 1103515245 modulo 2^32: unsigned arithmetic wraps by definition.
    static constexpr uint32_t step (uint32_t state) noexcept { return (state + 12345u) * 1103515245u; }

    // The value read as a signed 32-bit integer times 2^-31, in -1..1.
    static float toBipolar (uint32_t value) noexcept { return (float) (int32_t) value * 4.656612873e-10f; }

    // Steps composed: one step is r -> m r + m 12345, and n steps are r -> a_n r + b_n with
    // a_n = m a_(n-1) and b_n = m b_(n-1) + m 12345, all modulo 2^32.
    struct Jump
    {
        uint32_t multiplier = 1, offset = 0;
    };

    static constexpr Jump jump (int steps) noexcept
    {
        Jump j;
        for (int i = 0; i < steps; ++i)
            j = { step (j.multiplier) - step (0), step (j.offset) };
        return j;
    }

    void clear() noexcept { state = 0; }
    uint32_t getState() const noexcept { return state; }

    // Moves on by a whole sample, eight steps in one, and returns the state the sample started
    // from: a line only needs its candidate when its phase wraps, so the others go uncomputed.
    uint32_t nextSample() noexcept
    {
        constexpr Jump sample = jump (lineCount);
        const uint32_t before = state;
        state = sample.multiplier * state + sample.offset;
        return before;
    }

    // A line's candidate in the sample that started from `before`: the value after 8 - line steps.
    static float candidate (uint32_t before, int line) noexcept
    {
        const Jump j = jump (lineCount - line);
        return toBipolar (j.multiplier * before + j.offset);
    }

    // This sample's candidate of every line, indexed by line.
    std::array<float, lineCount> nextCandidates() noexcept
    {
        std::array<float, lineCount> candidates {};
        const uint32_t before = nextSample();

        for (int line = 0; line < lineCount; ++line)
            candidates[(size_t) line] = candidate (before, line);

        return candidates;
    }

private:
    uint32_t state = 0;
};

// The loop filter's crossover frequencies, 4000, 2000, 1000 and 500 Hz, each held below
// 0.45 x fs so that low rates keep four distinct sections.
struct FlangeCrossoverCoeffs
{
    static constexpr int splitCount = 4;
    static constexpr std::array<float, splitCount> designFrequencies { 4000.0f, 2000.0f, 1000.0f, 500.0f };

    // The highest rate at which the loop filter runs as a cascade of all-passes (below). Above
    // it the splits' poles crowd towards z = 1, where the cascade's rounding, no larger than the
    // five bands', no longer follows theirs to within -80 dB in the harshest settings; there
    // the bands run as they are.
    static constexpr float highestCascadeRate = 90000.0f;

    std::array<float, splitCount> cutoffs {};
    // Each split's third-order Butterworth pair; its two-pole part doubles as its all-pass.
    std::array<engine::ThirdOrderCoeffs, splitCount> splits {};
    bool cascade = true;

    void set (float fs) noexcept;
};

// The loop filter: a five-band crossover (third-order Butterworth splits at the four
// frequencies, every band all-pass compensated for the splits it did not pass) summed at unity.
// At each split the low-pass and high-pass of a third-order Butterworth pair sum to the
// second-order all-pass of its two-pole part: 1/((s+1)(s^2+s+1)) + s^3/((s+1)(s^2+s+1))
// = (1+s^3)/((s+1)(s^2+s+1)) = (s^2-s+1)/(s^2+s+1), and the bilinear transform keeps sums.
// Folding the bands from the lowest split up, the sum is the four splits' all-passes in
// cascade: 4 sections instead of 22, the same response, which serves up to
// highestCascadeRate. It filters a float, or the lines in the lanes of a vector.
template <typename Sample>
class BasicFlangeLoopFilter
{
public:
    void clear() noexcept
    {
        for (auto& h : highs)
            h.clear();
        for (auto& l : lows)
            l.clear();
        for (auto& a : allPasses)
            a.clear();
    }

    Sample process (Sample x, const FlangeCrossoverCoeffs& c) noexcept
    {
        if (c.cascade)
        {
            for (size_t split = 0; split < splitCount; ++split)
                x = allPasses[split].allPass (x, c.splits[split].second);

            return x;
        }

        Sample rest = x;
        std::array<Sample, splitCount> bands {};

        for (size_t split = 0; split < splitCount; ++split)
        {
            bands[split] = highs[split].process (rest, c.splits[split]);
            rest = lows[split].process (rest, c.splits[split]);
        }

        // The band above split i has not passed the splits below it: match their phase.
        Sample sum {};
        size_t allPass = 0;

        for (size_t band = 0; band < splitCount; ++band)
        {
            Sample y = bands[band];

            for (size_t later = band + 1; later < splitCount; ++later)
                y = allPasses[allPass++].allPass (y, c.splits[later].second);

            sum += y;
        }

        return sum + rest;
    }

private:
    static constexpr size_t splitCount = FlangeCrossoverCoeffs::splitCount;
    // Band i (above split i) passes the all-passes of the splits after it: 3 + 2 + 1; the
    // cascade uses the first four.
    static constexpr size_t allPassCount = splitCount * (splitCount - 1) / 2;

    std::array<engine::BasicThirdOrderHighPass<Sample>, splitCount> highs;
    std::array<engine::BasicThirdOrderLowPass<Sample>, splitCount> lows;
    std::array<engine::BasicSecondOrderSection<Sample>, allPassCount> allPasses;
};

using FlangeLoopFilter = BasicFlangeLoopFilter<float>;

// In-place 8-point Hadamard transform, Sylvester order: entry (k, j) is +1 when k AND j has an
// even number of set bits and -1 otherwise. Unnormalised.
void hadamard8 (std::array<float, 8>& values) noexcept;

// Swept feedback delay network of the Vevar Ovezaz card: eight prime-power lines whose reads are
// swept by a sine and a smoothed random LFO each, with a phase-dispersing all-pass and a decay
// gain in every loop and a Hadamard mix between the lines. Input 0 feeds the network; lines 0
// and 1 are the wet left and right outputs.
class flangeDSP : public EngineBase<flangeDSP>
{
public:
    static constexpr int lineCount = 8;

    // The longest line the card reaches is 14641 samples at 192 kHz (11^4, line 4 with the
    // module's 8.6 m to 13.5 m) plus 463 + 757 samples of full sweep, and the Lagrange read
    // reaches three taps beyond its delay: 15864 samples. Taps are clamped to a power of two
    // above that, and the ring holds one tap limit more.
    static constexpr int maxTap = 16384;
    static constexpr size_t ringSize = 32768;

    static constexpr int sineTableSize = 65536;
    using SineTable = std::array<float, sineTableSize>;

    // Class-wide sine table, table[i] = sin(i 2 pi / 65536) in single precision. Filled once,
    // on first use, thread-safely; every instance reads the same table.
    static const SineTable& ftbl0flangeDSPSIG0();
    // How many times the table was filled in this process (1 once anything has used it).
    static int sineTableFillCount();

    // Gain per pass that makes a loop of the given length fall by 60 dB in decaySeconds:
    // 10^(-3 L / (fs x Decay)).
    static float decayGain (float lengthSamples, float fs, float decaySeconds) noexcept;

    // Samples a line's read moves at most from its base length: 10 x SinLFO x D for the sine and
    // 10 x RandomLFO x D for the random sweep, D the line's depth fraction.
    static float sweepReach (float sinAmount, float randomAmount, float depthFraction) noexcept;

    // The longest delay any line reads at the given rate and settings, in samples.
    static float longestDelay (float fs, float minMetres, float maxMetres,
                               float sinAmount, float randomAmount, float depthFraction) noexcept;

    // A read-only view of one line, for inspection.
    struct LineProbe
    {
        double phase = 0.0;
        float heldRandom = 0.0f;
        float delay = 0.0f;    // the delay read on the last sample
        float output = 0.0f;   // the value read on the last sample
    };

    LineProbe probeLine (int line) const noexcept;

    void buildUserInterface (UI* ui) override;
    void init (int rate) override;
    void instanceConstants (int rate) override;
    void instanceResetUserInterface() override;
    void instanceClear() override;
    void metadata (Meta* m) override;
    using dspFaust::compute;
    void compute (int count, float** inputs, float** outputs) override;

private:
    using Ring = engine::DelayRing<ringSize>;

    // What the loop keeps per line in vector lanes. Made only of eight-lane values, it has the
    // same bytes whichever eight-lane type carries it (Lanes8.h), so the AVX2 kernel takes it
    // over for a block by copying.
    template <typename L>
    struct LineVectors
    {
        BasicFlangeLoopFilter<L> loopFilter;
        L depth {};         // the smoothed depths
        L heldRandom {};
        L randomSweep {};
        L delay {};         // the delays read on the last sample
        L output {};        // the values read on the last sample
    };

    // Everything that compute derives from the controls once per block.
    struct BlockSettings;
    BlockSettings readControls() noexcept;
    // The decay gains follow the smoothed Decay and the lengths of the block.
    void setGainLengths (const std::array<float, lineCount>& lengths) noexcept;
    void updateDecayGains (float decaySeconds) noexcept;

    // The frames of a block with the eight lines in the lanes of L (FlangeFrames.h): two SSE2
    // vectors here, one AVX vector in computeFramesAvx2 (FlangeAvx2.cpp, compiled for AVX2).
    template <typename L>
    void computeFrames (int count, float** inputs, float** outputs, const BlockSettings& s, LineVectors<L>& vectors) noexcept;
    void computeFramesAvx2 (int count, float** inputs, float** outputs, const BlockSettings& s) noexcept;

    // controls
    float bypass = 0.0f;
    float decay = 0.0f;
    float outputLevel = 0.0f;
    float mix = 0.0f;
    float minDelay = 0.0f;
    float maxDelay = 0.0f;
    float sinLFO = 0.0f;
    float randomLFO = 0.0f;
    float smoothClicks = 0.0f;
    std::array<float, lineCount> rates {};
    float gangRate = 0.0f;
    std::array<float, lineCount> depths {};
    float gangDepth = 0.0f;

    // constants
    float fs = 1.0f;
    float smoothing = 0.0f;
    float bypassStep = 0.0f;
    FlangeCrossoverCoeffs crossover;
    engine::OutputLowPassCoeffs outputLowPassCoeffs;

    // state
    std::array<Ring, lineCount> rings;
    std::array<double, lineCount> phases {};
    LineVectors<engine::LanePair> lineVectors;
    FlangeNoise noise;
    bool started = false;
    // The wet level follows OutputLevel per sample, so that gain automation does not step.
    engine::ControlSmoother decaySmoother, mixSmoother, wetLevelSmoother;
    // 0 plays, 1 bypasses; moves in 10 ms, so that the switch does not click.
    float bypassRamp = 0.0f;
    // Both channels in the lanes of one vector.
    engine::stereo::OutputLowPass outputLowPass;
    uint32_t writeCounter = 0;
    uint32_t samplesSinceClear = 0;   // saturates at the ring size

    // What readControls derives through powers, logarithms and an exponential, kept while the
    // controls it comes from and the rate stay as they are.
    engine::RememberedValue<float, 1> wetLevelGain;
    engine::RememberedValue<std::array<float, lineCount>, 3> lineLengths;
    engine::RememberedValue<float, 2> randomSweepPole;

    // The decay gains follow the smoothed Decay; recomputed only when it or a length moves.
    std::array<float, lineCount> decayGains {};
    std::array<float, lineCount> gainLengths {};
    float gainDecay = std::numeric_limits<float>::quiet_NaN();
};
