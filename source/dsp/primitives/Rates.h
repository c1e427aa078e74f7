#pragma once

// The rate an engine computes its constants from, and how far below Nyquist its cutoffs stay.

#include <algorithm>

namespace engine
{

constexpr float kMaxEngineRate = 192000.0f;

// Engines compute their constants from the rate clamped to 1..192000.
inline float clampedRate (int sampleRate)
{
    return std::min (kMaxEngineRate, std::max (1.0f, (float) sampleRate));
}

// Cutoffs that a formula would put at or past Nyquist are held below this share of the rate.
constexpr float kMaxCutoffShareOfRate = 0.45f;

inline float cutoffBelowNyquist (float frequency, float fs)
{
    return std::min (frequency, kMaxCutoffShareOfRate * fs);
}

} // namespace engine
