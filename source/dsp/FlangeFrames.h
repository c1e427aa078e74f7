#pragma once

// The per-sample loop of flangeDSP, a template over the eight-lane type that carries the lines:
// Flange.cpp compiles it for the baseline (engine::LanePair), FlangeAvx2.cpp for AVX2.

#include "Flange.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace flange
{
constexpr float kHadamardNorm = 0.35355338f;         // 1 / sqrt 8
} // namespace flange

struct flangeDSP::BlockSettings
{
    float bypassTarget = 0.0f;
    float wetLevel = 1.0f;
    std::array<float, lineCount> lengths {};
    float randomPole = 0.0f;
    std::array<double, lineCount> increments {};
    std::array<float, lineCount> depthTargets {};
    float sinSamples = 0.0f, randomSamples = 0.0f;
};

inline void flangeDSP::updateDecayGains (float decaySeconds) noexcept
{
    if (decaySeconds == gainDecay)
        return;

    for (size_t k = 0; k < (size_t) lineCount; ++k)
        decayGains[k] = decayGain (gainLengths[k], fs, decaySeconds);

    gainDecay = decaySeconds;
}

template <typename L>
int flangeDSP::readAheadFrames (const BlockSettings& s, const LineVectors<L>& v) const noexcept
{
    using Traits = engine::LaneTraits<L>;

    // Each line's delay is its length, moved by its sine sweep (its depth times SinLFO's samples)
    // and its random sweep. The depth glides between where it stands and its target, and the
    // random sweep between where it stands and RandomLFO's samples times the depth, so the
    // delay stays above this bound for as long as the block's settings hold.
    std::array<float, lineCount> depth, randomSweep;
    Traits::store (depth.data(), v.depth);
    Traits::store (randomSweep.data(), v.randomSweep);

    float shortest = std::numeric_limits<float>::max();
    for (size_t k = 0; k < (size_t) lineCount; ++k)
    {
        const float depthBound = std::max (std::abs (depth[k]), std::abs (s.depthTargets[k]));
        const float randomBound = std::max (std::abs (randomSweep[k]), std::abs (s.randomSamples) * depthBound);
        shortest = std::min (shortest, s.lengths[k] - depthBound * std::abs (s.sinSamples) - randomBound);
    }

    // A read at delay d takes its oldest tap from more than d - 3 samples back; a frame j
    // frames into a chunk needs every tap from before the chunk. A sample more covers the
    // rounding of the bound. (Not a number compares false: no reading ahead.)
    if (! (shortest >= 5.0f))
        return 0;

    return (int) std::min (shortest - 4.0f, 65536.0f);
}

template <typename L>
void flangeDSP::computeFrames (int count, float** inputs, float** outputs, const BlockSettings& s, LineVectors<L>& v) noexcept
{
    using Traits = engine::LaneTraits<L>;

    const auto& sine = ftbl0flangeDSPSIG0();
    const float decayTarget = decay;
    const float mixTarget = mix / 100.0f;

    const float* in0 = inputs[0];
    const float* in1 = inputs[1];
    float* out0 = outputs[0];
    float* out1 = outputs[1];

    const L lengths = Traits::load (s.lengths.data());
    const L depthTargets = Traits::load (s.depthTargets.data());
    std::array<const Ring*, lineCount> lineRings;
    for (size_t k = 0; k < (size_t) lineCount; ++k)
        lineRings[k] = &rings[k];

    // The network's part of a frame: the loop filters and decay gains on the previous frame's
    // line outputs, the Hadamard mix and the excitation, written into the lines at the write
    // counter. Returns the bypass ramp of the frame.
    auto feedNetwork = [&] (float x0, L previousOutput)
    {
        updateDecayGains (decaySmoother.process (decayTarget, smoothing));

        L feedback = Traits::load (decayGains.data()) * v.loopFilter.process (previousOutput, crossover);
        Traits::hadamard (feedback);

        bypassRamp = engine::rampTowards (bypassRamp, s.bypassTarget, bypassStep);
        const float r = bypassRamp;
        const float excitation = (1.0f - r) * x0;

        std::array<float, lineCount> lineInput;
        Traits::store (lineInput.data(), flange::kHadamardNorm * feedback + excitation);

        for (size_t k = 0; k < (size_t) lineCount; ++k)
            rings[k].write (writeCounter, lineInput[k]);

        return r;
    };

    // The sweeps' part of a frame: the random generator, the phases with their wraps and
    // sines, the depths and random sweeps, and the read of every line at its delay.
    auto sweepAndRead = [&]
    {
        const uint32_t noiseBefore = noise.nextSample();

        // The eight phases step as engine::advancePhase steps each, in loops without a branch
        // per line that the compiler turns into vector code: where every phase moves by less
        // than a cycle (always, at the card's rates) a sum of 1 or more loses 1; otherwise each
        // line takes advancePhase itself.
        std::array<double, lineCount> sums, next;
        bool withinACycle = started;
        for (size_t k = 0; k < (size_t) lineCount; ++k)
        {
            sums[k] = phases[k] + s.increments[k];
            withinACycle &= sums[k] > 0.0 && sums[k] < 2.0;
        }

        if (withinACycle)
        {
            for (size_t k = 0; k < (size_t) lineCount; ++k)
                next[k] = sums[k] >= 1.0 ? sums[k] - 1.0 : sums[k];
        }
        else
        {
            for (size_t k = 0; k < (size_t) lineCount; ++k)
                next[k] = started ? engine::advancePhase (phases[k], s.increments[k]) : 0.0;
        }

        // A phase that wrapped: its line holds a new random value.
        std::array<float, lineCount> held;
        Traits::store (held.data(), v.heldRandom);
        for (size_t k = 0; k < (size_t) lineCount; ++k)
            if (phases[k] > next[k])
                held[k] = FlangeNoise::candidate (noiseBefore, (int) k);

        std::array<int, lineCount> sineIndex;
        for (size_t k = 0; k < (size_t) lineCount; ++k)
            sineIndex[k] = (int) std::clamp (next[k] * sineTableSize, 0.0, (double) (sineTableSize - 1));

        std::array<float, lineCount> sines;
        for (size_t k = 0; k < (size_t) lineCount; ++k)
            sines[k] = sine[(size_t) sineIndex[k]];

        phases = next;

        v.heldRandom = Traits::load (held.data());
        v.depth = smoothing * v.depth + (1.0f - smoothing) * depthTargets;
        v.randomSweep = s.randomPole * v.randomSweep + (1.0f - s.randomPole) * (s.randomSamples * v.depth * v.heldRandom);
        v.delay = lengths + v.depth * s.sinSamples * Traits::load (sines.data()) + v.randomSweep;

        engine::BasicLagrange5Lanes<L> lagrange;
        lagrange.set (v.delay, maxTap);
        v.output = lagrange.read (lineRings.data(), writeCounter, maxTap);

        started = true;
    };

    // The frames go in passes over chunks. The lines are long: a line read reaches back at
    // least readAheadFrames frames, so for that many frames the reads only need what earlier
    // chunks wrote. Then the sweeps and reads of a chunk run first, each frame's independent
    // of the others', and the network follows frame by frame on the outputs read; then the
    // output low-pass alone, then the dry/wet and bypass mix. Every state sees the same steps
    // in the same order as frame by frame, so the same bits come out. Where lines are short
    // enough for a read to reach this chunk's writes, each frame writes before it reads.
    constexpr int chunkFrames = 128;
    std::array<L, chunkFrames> lineOutputs;
    std::array<engine::stereo::Frame, chunkFrames> wet;
    std::array<float, chunkFrames> ramp, mixes;

    for (int start = 0; start < count;)
    {
        const int ahead = readAheadFrames (s, v);
        const int frames = std::min ({ chunkFrames, count - start, std::max (ahead, 1) });
        const uint32_t chunkCounter = writeCounter;

        if (ahead >= frames)
        {
            L previousOutput = v.output;

            for (int j = 0; j < frames; ++j, ++writeCounter)
            {
                sweepAndRead();
                lineOutputs[(size_t) j] = v.output;
            }

            writeCounter = chunkCounter;
            for (int j = 0; j < frames; ++j, ++writeCounter)
            {
                ramp[(size_t) j] = feedNetwork (in0[start + j], previousOutput);
                previousOutput = lineOutputs[(size_t) j];
            }
        }
        else
        {
            for (int j = 0; j < frames; ++j, ++writeCounter)
            {
                ramp[(size_t) j] = feedNetwork (in0[start + j], v.output);
                sweepAndRead();
                lineOutputs[(size_t) j] = v.output;
            }
        }

        for (int j = 0; j < frames; ++j)
        {
            const float wetLevel = wetLevelSmoother.processLanding (s.wetLevel, smoothing);
            const L& out = lineOutputs[(size_t) j];
            wet[(size_t) j] = outputLowPass.process (engine::stereo::frame (wetLevel * out[0], wetLevel * out[1]), outputLowPassCoeffs);
            mixes[(size_t) j] = mixSmoother.process (mixTarget, smoothing);
        }

        // Each output follows its own frame's inputs, which an in-place buffer still holds.
        for (int j = 0; j < frames; ++j)
        {
            const int i = start + j;
            const float x0 = in0[i], x1 = in1[i], r = ramp[(size_t) j], m = mixes[(size_t) j];
            out0[i] = r * x0 + (1.0f - r) * (x0 * (1.0f - m) + wet[(size_t) j][0] * m);
            out1[i] = r * x1 + (1.0f - r) * (x1 * (1.0f - m) + wet[(size_t) j][1] * m);
        }

        samplesSinceClear = std::min (samplesSinceClear + (uint32_t) frames, (uint32_t) ringSize);
        start += frames;
    }
}
