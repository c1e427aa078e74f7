/*
 * Third-order Butterworth low-pass and high-pass filters, each a first-order section feeding a
 * two-pole section with damping 1, both designed from the same prewarped K. The coefficients are
 * set once per K in ThirdOrderCoeffs and only read by process, while each filter object holds just
 * its own delay state. One coefficient set can therefore drive many filters, of float or vector
 * samples alike.
 */
#pragma once

#include "FirstOrderSection.h"
#include "SecondOrderSection.h"

namespace engine
{

// Third-order Butterworth low-pass and high-pass: a first-order section, then a two-pole one.
struct ThirdOrderCoeffs
{
    FirstOrderCoeffs first;
    SecondOrderCoeffs second;

    void set (float K) noexcept
    {
        first.set (K);
        second.set (K, kButterworth3Damping);
    }
};

template <typename Sample>
struct BasicThirdOrderLowPass
{
    BasicFirstOrderSection<Sample> first;
    BasicSecondOrderSection<Sample> second;

    void clear() noexcept { first.clear(); second.clear(); }

    // Each call advances both sections by one sample, so it must be called exactly once per input
    // sample.
    Sample process (Sample x, const ThirdOrderCoeffs& c) noexcept
    {
        return second.lowPass (first.lowPass (x, c.first), c.second);
    }
};

template <typename Sample>
struct BasicThirdOrderHighPass
{
    BasicFirstOrderSection<Sample> first;
    BasicSecondOrderSection<Sample> second;

    void clear() noexcept { first.clear(); second.clear(); }

    Sample process (Sample x, const ThirdOrderCoeffs& c) noexcept
    {
        return second.highPass (first.highPass (x, c.first), c.second);
    }
};

using ThirdOrderLowPass = BasicThirdOrderLowPass<float>;
using ThirdOrderHighPass = BasicThirdOrderHighPass<float>;

} // namespace engine
