#pragma once

// The check that an engine's gain control glides instead of stepping.

#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// `moved` is what an engine gave after its gain was changed by `decibels` just before its first
// sample, `steady` the same engine without the change. The first samples barely differ (a step
// would change them by the whole gain change at once), and from `settledFrom` on the two differ
// by exactly the new gain.
inline void expectGainGlides (const Signal& steady, const Signal& moved, float decibels, size_t settledFrom)
{
    float level = 0.0f;
    for (size_t i = 0; i < 8; ++i)
        level = std::max (level, std::abs (steady[i]));

    for (size_t i = 0; i < 8; ++i)
        ASSERT_NEAR (moved[i], steady[i], 0.01f * level) << i;

    const float ratio = std::pow (10.0f, decibels / 20.0f);
    for (size_t i = settledFrom; i < steady.size(); ++i)
        ASSERT_NEAR (moved[i], ratio * steady[i], 1.0e-5f * std::abs (steady[i]) + 1.0e-7f) << i;
}
