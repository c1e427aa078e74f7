#pragma once

// The per-sample loop of canyonDSP, a template over the eight-lane type that carries the lines'
// loop filters: Canyon.cpp compiles it for the baseline (engine::LanePair), CanyonAvx2.cpp for
// AVX2.

#include "Canyon.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace canyon
{
constexpr float smallestLevel = 1.1754944e-38f;
constexpr float lineNormalisation = 0.35355338f;   // 1 / sqrt 8: makes the Hadamard matrix orthogonal

inline float morph (float on, float off, float gate) { return on * gate + off * (1.0f - gate); }
} // namespace canyon

struct canyonDSP::BlockSettings
{
    float bypassTarget = 0.0f;
    float wetLevelTarget = 1.0f;
    float strength = 0.0f;
    uint32_t window = 0;
    // While every smoother and the bypass ramp hold, they are read, not stepped; while a line's
    // crossfade rests, its taps are taken once for the block.
    bool controlsHold = false;
    bool preDelayRests = false;
    engine::CrossfadingDelay::Rest preDelayTaps;
    std::array<bool, lineCount> lineRests {};
    std::array<engine::CrossfadingDelay::Rest, lineCount> restingTaps {};
};

template <typename L>
void canyonDSP::computeFrames (int count, float** inputs, float** outputs, const BlockSettings& b, LoopVectors<L>& v) noexcept
{
    using Traits = engine::LaneTraits<L>;

    const float p = smoothingPole;
    const float* in0 = inputs[0];

    auto smoothed = [&b, p] (engine::ControlSmoother& smoother, float target)
    {
        return b.controlsHold ? smoother.value : smoother.process (target, p);
    };

    // The frames go in three passes over chunks of a block: the network, then the output
    // low-pass alone, then the dry/wet and bypass mix. The low-pass's recursions, in a loop of
    // their own, no longer wait in line with the network's work; the same bits come out.
    engine::stereo::OutputChunk chunk;

    for (int start = 0; start < count; start += engine::stereo::OutputChunk::maximumFrames)
    {
        const int frames = std::min (engine::stereo::OutputChunk::maximumFrames, count - start);

        for (int j = 0; j < frames; ++j)
        {
            const float threshold = smoothed (thresholdSmoother, thresholdDb);
            const float speedSeconds = smoothed (speedSmoother, 0.001f * speedMs);
            const float preDelaySeconds = smoothed (preDelaySmoother, 0.001f * preDelayMs);
            const float smoothDecayOn = smoothed (decayOnSmoother, decayOn);
            const float smoothDecayOff = smoothed (decayOffSmoother, decayOff);
            const float mix = smoothed (mixSmoother, 0.01f * mixPercent);
            const float wetLevel = b.controlsHold ? wetLevelSmoother.value : wetLevelSmoother.process (b.wetLevelTarget, p);
            if (! b.controlsHold)
                bypassRamp = engine::rampTowards (bypassRamp, b.bypassTarget, bypassStep);
            const float r = bypassRamp;

            const float onLowCutoff = smoothed (onSmoothers.lowCutoff, onParams.lowCutoff);
            const float onLowGain = smoothed (onSmoothers.lowGainDb, onParams.lowGainDb);
            const float onHighCutoff = smoothed (onSmoothers.highCutoff, onParams.highCutoff);
            const float onHighGain = smoothed (onSmoothers.highGainDb, onParams.highGainDb);
            const float offLowCutoff = smoothed (offSmoothers.lowCutoff, offParams.lowCutoff);
            const float offLowGain = smoothed (offSmoothers.lowGainDb, offParams.lowGainDb);
            const float offHighCutoff = smoothed (offSmoothers.highCutoff, offParams.highCutoff);
            const float offHighGain = smoothed (offSmoothers.highGainDb, offParams.highGainDb);

            const float dry0 = in0[start + j];

            // Pre-delay
            preDelayRing.write (writeCounter, (1.0f - r) * engine::finiteOr (dry0, 0.0f));
            const float u = b.preDelayRests ? engine::CrossfadingDelay::readAtRest (preDelayRing, writeCounter, b.preDelayTaps)
                                            : preDelayRead.read (preDelayRing, writeCounter, preDelaySeconds * fs, preDelayStep, preDelayTapLimit);

            // Gate detector and gain computer. The window holds nothing from before the last clear.
            const float windowMax = holdWindow.process (std::abs (u), writeCounter, b.window);

            if (speedSeconds != poleSpeed)
            {
                poleSpeed = speedSeconds;
                detectorPole = canyonDetectorPole (speedSeconds, fs);
            }

            const float q = detectorPole;
            envelope = std::max (HoldWindowMaximum::emptyWindow, q * envelope + (1.0f - q) * windowMax);

            if (envelope != gateEnvelope || threshold != gateThreshold || b.strength != gateStrength)
            {
                gateEnvelope = envelope;
                gateThreshold = threshold;
                gateStrength = b.strength;
                const float levelDb = 20.0f * std::log10 (std::max (envelope, canyon::smallestLevel));
                gateGain = canyonGateGain (levelDb, threshold, b.strength);
            }

            const float gate = gateGain;

            // Morph between the open-gate and closed-gate sets
            const float lowCutoff = engine::cutoffBelowNyquist (canyon::morph (onLowCutoff, offLowCutoff, gate), fs);
            const float highCutoff = engine::cutoffBelowNyquist (canyon::morph (onHighCutoff, offHighCutoff, gate), fs);
            const float decay = canyon::morph (smoothDecayOn, smoothDecayOff, gate);
            const std::array<float, 4> bands { lowCutoff, highCutoff, canyon::morph (onLowGain, offLowGain, gate),
                                               canyon::morph (onHighGain, offHighGain, gate) };

            // Once the smoothers and the gate have settled, the coefficients stay as they are.
            if (bands != loopBands)
            {
                loopBands = bands;
                loopCoeffs.set (engine::prewarp (lowCutoff, fs), engine::prewarp (highCutoff, fs),
                                engine::decibelsToGain (bands[2]), engine::decibelsToGain (bands[3]));
            }

            // Loop filters, Hadamard feedback, lines
            L mixed = v.loopFilter.process (v.lineOutputs * decay * canyon::lineNormalisation, loopCoeffs);
            Traits::hadamard (mixed);

            std::array<float, lineCount> feedback, lineOutputs;
            Traits::store (feedback.data(), mixed);

            for (size_t k = 0; k < lineCount; ++k)
            {
                lines[k].write (writeCounter, std::clamp (feedback[k] + u, -lineCeiling, lineCeiling));
                lineOutputs[k] = b.lineRests[k] ? engine::CrossfadingDelay::readAtRest (lines[k], writeCounter, b.restingTaps[k])
                                                : lineReads[k].read (lines[k], writeCounter, lineTargets[k], lineStep, lineTapLimit);
            }

            v.lineOutputs = Traits::load (lineOutputs.data());

            // Outputs: each channel mixes its own dry input with its wet line (below)
            chunk.wet[(size_t) j] = engine::stereo::frame (wetLevel * lineOutputs[0], wetLevel * lineOutputs[1]);
            chunk.ramps[(size_t) j] = r;
            chunk.mixes[(size_t) j] = mix;

            ++writeCounter;
        }

        chunk.lowPassAndMix (outputLowPass, outputLowPassCoeffs, frames, inputs, outputs, start);
    }
}
