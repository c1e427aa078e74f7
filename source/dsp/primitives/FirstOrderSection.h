#pragma once

namespace engine
{

// First-order low-pass and high-pass: y = (x + x1 - (1 - 1/K) y1) / (1 + 1/K),
// y = ((x - x1)/K - (1 - 1/K) y1) / (1 + 1/K).
struct FirstOrderCoeffs
{
    float invK = 1.0f;
    float feedback = 0.0f;   // 1 - 1/K
    float norm = 0.5f;       // 1 / (1 + 1/K)

    void set (float K) noexcept
    {
        invK = 1.0f / K;
        feedback = 1.0f - invK;
        norm = 1.0f / (1.0f + invK);
    }
};

// The sections work on a float, or on a vector of floats that carries several channels in its
// lanes (source/dsp/kernels/StereoFilters.h): each lane then does exactly what the float form does.
template <typename Sample>
struct BasicFirstOrderSection
{
    Sample x1 {}, y1 {};

    void clear() noexcept { x1 = y1 = Sample {}; }

    Sample lowPass (Sample x, const FirstOrderCoeffs& c) noexcept
    {
        const Sample y = (x + x1 - c.feedback * y1) * c.norm;
        x1 = x;
        y1 = y;
        return y;
    }

    Sample highPass (Sample x, const FirstOrderCoeffs& c) noexcept
    {
        const Sample y = ((x - x1) * c.invK - c.feedback * y1) * c.norm;
        x1 = x;
        y1 = y;
        return y;
    }
};

using FirstOrderSection = BasicFirstOrderSection<float>;

} // namespace engine
