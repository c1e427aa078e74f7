#pragma once

#include <cstdint>
#include <cstring>

// Whether any sample is NaN, infinite or larger in magnitude than `bound` (a non-negative finite
// value). A float's bits without the sign, read as an unsigned integer, order as its magnitude,
// with infinity and NaN above every finite value; so one integer comparison per sample decides,
// without branches, and the compiler runs the loop over whole vectors of samples.
inline bool anySampleBeyond (const float* samples, int numSamples, float bound) noexcept
{
    uint32_t limit;
    std::memcpy (&limit, &bound, sizeof (limit));

    uint32_t found = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof (bits));
        found |= static_cast<uint32_t> ((bits & 0x7fffffffu) > limit);
    }

    return found != 0;
}
