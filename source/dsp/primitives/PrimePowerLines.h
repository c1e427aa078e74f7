#pragma once

#include "NumericRules.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine
{

// Eight delay lines whose lengths are powers of the primes 2..19, each the power nearest (in
// the logarithmic sense) to a geometric series from the shortest to the longest path.

constexpr std::array<int, 8> kLinePrimes { 2, 3, 5, 7, 11, 13, 17, 19 };
constexpr float kSpeedOfSound = 343.0f;   // metres per second

// p^nearest(ln(target) / ln p)
inline float primePowerLength (int prime, float targetSamples)
{
    const float target = std::max (1.0f, finiteOr (targetSamples, 1.0f));
    const float p = (float) prime;
    return std::pow (p, nearest (std::log (target) / std::log (p)));
}

// Line k targets Lmin R^(k/7) for k = 0..6 and line 7 Lmax, with R = max / min in metres.
inline std::array<float, 8> primePowerLineLengths (float minMetres, float maxMetres, float fs)
{
    const float samplesPerMetre = fs / kSpeedOfSound;
    const float lmin = minMetres * samplesPerMetre;
    const float lmax = maxMetres * samplesPerMetre;
    const float ratio = maxMetres / minMetres;

    std::array<float, 8> lengths {};

    for (int k = 0; k < 7; ++k)
        lengths[(size_t) k] = primePowerLength (kLinePrimes[(size_t) k], lmin * std::pow (ratio, (float) k / 7.0f));

    lengths[7] = primePowerLength (kLinePrimes[7], lmax);
    return lengths;
}

} // namespace engine
