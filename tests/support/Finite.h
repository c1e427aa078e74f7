#pragma once

// Whether a rendered signal holds only numbers: a NaN or an infinity anywhere in the output is a
// fault whatever the input, and it spreads through every later sample of a recursive filter.

#include <algorithm>
#include <cmath>
#include <vector>

namespace testing_support
{
inline bool allFinite (const std::vector<float>& samples)
{
    return std::all_of (samples.begin(), samples.end(), [] (float s) { return std::isfinite (s); });
}
} // namespace testing_support
