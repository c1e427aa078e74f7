#pragma once

#include <algorithm>
#include <array>
#include <cmath>

// The fourteen note lengths of the wheel's sync mode, in beats, in the order the wheel selects
// them (not sorted by length).
constexpr int numTempoDivisions = 14;

constexpr std::array<float, numTempoDivisions> tempoDivisionBeats {
    8.0f, 4.0f, 3.0f, 4.0f / 3.0f, 2.0f, 1.5f, 2.0f / 3.0f, 1.0f, 0.75f, 1.0f / 3.0f, 0.5f, 0.375f, 1.0f / 6.0f, 0.25f
};

// How far below a step, in steps, a value still counts as that step. A value set exactly on step
// k (k / 13, by a host or the stepped wheel) is stored on the parameter's own grid and read back a
// rounding error below k / 13, which truncation alone would turn into division k - 1.
constexpr float divisionStepTolerance = 1.0e-4f;

// The division a normalised wheel value selects: trunc(13 x value), the value clamped to 0..1.
inline int divisionIndexFor (float normalisedValue) noexcept
{
    const float proportion = std::isfinite (normalisedValue) ? std::min (1.0f, std::max (0.0f, normalisedValue)) : 0.0f;
    const float steps = (float) (numTempoDivisions - 1) * proportion + divisionStepTolerance;
    return std::min (numTempoDivisions - 1, std::max (0, (int) steps));
}

namespace mapping
{
// The tempo when the host gives none.
constexpr double defaultTempo = 120.0;

// One LFO cycle per division: period b x r x 60 / bpm samples (a float), rate 1 / (P / r).
// A tempo of zero or below, or no sample rate, stops the sweep (rate 0).
inline float tempoSyncedRate (float beats, double sampleRate, double bpm)
{
    if (! (bpm > 0.0) || ! (sampleRate > 0.0) || ! std::isfinite (bpm))
        return 0.0f;

    const auto period = (float) ((double) beats * sampleRate * 60.0 / bpm);
    const auto rate = (float) (1.0 / ((double) period / sampleRate));
    return std::isfinite (rate) ? rate : 0.0f;
}
} // namespace mapping
