#pragma once

// Test signals for the engine tests: the signal types and seeded white noise, the same samples for
// the same seed on every run.

#include "tests/support/Finite.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

using Signal = std::vector<float>;
using testing_support::allFinite;

struct StereoSignal
{
    Signal left, right;

    size_t size() const { return left.size(); }
};

// `frames` samples, uniform in -amplitude..amplitude.
inline Signal whiteNoise (size_t frames, uint32_t seed, float amplitude = 1.0f)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-amplitude, amplitude);
    Signal s (frames);
    for (auto& v : s)
        v = distribution (generator);
    return s;
}

// Two channels from one generator, drawn left then right for every frame.
inline StereoSignal stereoWhiteNoise (size_t frames, uint32_t seed, float amplitude = 1.0f)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-amplitude, amplitude);
    StereoSignal s { Signal (frames), Signal (frames) };
    for (size_t i = 0; i < frames; ++i)
    {
        s.left[i] = distribution (generator);
        s.right[i] = distribution (generator);
    }
    return s;
}
