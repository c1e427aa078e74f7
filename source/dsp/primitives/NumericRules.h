#pragma once

// Small numeric rules that the engines apply the same way everywhere.

#include <cmath>

namespace engine
{

// Values that would poison a recursion (NaN, infinity) become the fallback.
inline float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

// floor(x + 0.5)
inline float nearest (float x) { return std::floor (x + 0.5f); }

// 10^(dB / 20)
inline float decibelsToGain (float db) { return std::pow (10.0f, 0.05f * db); }

} // namespace engine
