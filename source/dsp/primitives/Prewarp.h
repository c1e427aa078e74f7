#pragma once

// The bilinear filter sections are designed at the prewarped K = tan(pi f / fs), so that their
// cutoff lands on f at the rate fs.

#include <cmath>

namespace engine
{

inline float prewarp (float frequency, float fs)
{
    return std::tan (3.14159265f * frequency / fs);
}

} // namespace engine
