#pragma once

// The per-sample loop of flangeDSP, a template over the eight-lane type that carries the lines:
// Flange.cpp compiles it for the baseline (engine::LanePair), FlangeAvx2.cpp for AVX2.

#include "Flange.h"

#include <algorithm>
#include <cmath>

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
void flangeDSP::computeFrames (int count, float** inputs, float** outputs, const BlockSettings& s, LineVectors<L>& v) noexcept
{
    using Traits = engine::LaneTraits<L>;

    const auto& sine = ftbl0flangeDSPSIG0();
    const float decayTarget = decay;
    const float mixTarget = mix / 100.0f;

    const float* in0 = inputs[0];

    const L lengths = Traits::load (s.lengths.data());
    const L depthTargets = Traits::load (s.depthTargets.data());

    // Depths that have landed on their targets stay there for the block.
    std::array<float, lineCount> depthsNow;
    Traits::store (depthsNow.data(), v.depth);
    const bool depthsSettled = depthsNow == s.depthTargets;
    std::array<const Ring*, lineCount> lineRings;
    for (size_t k = 0; k < (size_t) lineCount; ++k)
        lineRings[k] = &rings[k];

    // The frames go in three passes over chunks of a block, as in Canyon: the network, then the
    // output low-pass alone, whose recursions no longer wait in line with the network's work (nor
    // keep their state in memory between its stores), then the dry/wet and bypass mix. The same
    // bits come out.
    engine::stereo::OutputChunk chunk;

    for (int start = 0; start < count; start += engine::stereo::OutputChunk::maximumFrames)
    {
        const int frames = std::min (engine::stereo::OutputChunk::maximumFrames, count - start);

        for (int j = 0; j < frames; ++j)
        {
            const float x0 = in0[start + j];

            // Loop filters and decay gains on last sample's line outputs, then the Hadamard mix.
            updateDecayGains (decaySmoother.process (decayTarget, smoothing));

            L feedback = Traits::load (decayGains.data()) * v.loopFilter.process (v.output, crossover);
            Traits::hadamard (feedback);

            bypassRamp = engine::rampTowards (bypassRamp, s.bypassTarget, bypassStep);
            const float r = bypassRamp;
            const float excitation = (1.0f - r) * x0;
            const uint32_t noiseBefore = noise.nextSample();

            std::array<float, lineCount> lineInput, held, sines;
            Traits::store (lineInput.data(), flange::kHadamardNorm * feedback + excitation);
            Traits::store (held.data(), v.heldRandom);

            for (size_t k = 0; k < (size_t) lineCount; ++k)
                rings[k].write (writeCounter, lineInput[k]);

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
            for (size_t k = 0; k < (size_t) lineCount; ++k)
                if (phases[k] > next[k])
                    held[k] = FlangeNoise::candidate (noiseBefore, (int) k);

            std::array<int, lineCount> sineIndex;
            for (size_t k = 0; k < (size_t) lineCount; ++k)
                sineIndex[k] = (int) std::clamp (next[k] * sineTableSize, 0.0, (double) (sineTableSize - 1));

            for (size_t k = 0; k < (size_t) lineCount; ++k)
                sines[k] = sine[(size_t) sineIndex[k]];

            phases = next;

            v.heldRandom = Traits::load (held.data());
            if (! depthsSettled)
                v.depth = engine::landingStepLanes (v.depth, depthTargets, smoothing);

            v.randomSweep = s.randomPole * v.randomSweep + (1.0f - s.randomPole) * (s.randomSamples * v.depth * v.heldRandom);
            v.delay = lengths + v.depth * s.sinSamples * Traits::load (sines.data()) + v.randomSweep;

            engine::BasicLagrange5Lanes<L> lagrange;
            lagrange.set (v.delay, maxTap);
            v.output = lagrange.read (lineRings.data(), writeCounter, maxTap);

            started = true;

            const float wetLevel = wetLevelSmoother.process (s.wetLevel, smoothing);
            chunk.wet[(size_t) j] = engine::stereo::frame (wetLevel * v.output[0], wetLevel * v.output[1]);
            chunk.ramps[(size_t) j] = r;
            chunk.mixes[(size_t) j] = mixSmoother.process (mixTarget, smoothing);

            ++writeCounter;
            samplesSinceClear = std::min (samplesSinceClear + 1, (uint32_t) ringSize);
        }

        chunk.lowPassAndMix (outputLowPass, outputLowPassCoeffs, frames, inputs, outputs, start);
    }
}
