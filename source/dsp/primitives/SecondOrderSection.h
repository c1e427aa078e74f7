#pragma once

namespace engine
{

// Second-order section with damping c: a0 = 1 + c/K + 1/K^2, a1 = 2 (1 - 1/K^2),
// a2 = 1 - c/K + 1/K^2; w = x - (a1 w1 + a2 w2) / a0.
struct SecondOrderCoeffs
{
    float invA0 = 1.0f, a1 = 0.0f, a2 = 0.0f, invK2 = 1.0f;

    void set (float K, float damping) noexcept
    {
        const float invK = 1.0f / K;
        invK2 = invK * invK;
        const float a0 = 1.0f + damping * invK + invK2;
        invA0 = 1.0f / a0;
        a1 = 2.0f * (1.0f - invK2);
        a2 = 1.0f - damping * invK + invK2;
    }
};

template <typename Sample>
struct BasicSecondOrderSection
{
    Sample w1 {}, w2 {};

    void clear() noexcept { w1 = w2 = Sample {}; }

    Sample lowPass (Sample x, const SecondOrderCoeffs& c) noexcept
    {
        const Sample w = x - (c.a1 * w1 + c.a2 * w2) * c.invA0;
        const Sample y = (w + 2.0f * w1 + w2) * c.invA0;
        shift (w);
        return y;
    }

    Sample highPass (Sample x, const SecondOrderCoeffs& c) noexcept
    {
        const Sample w = x - (c.a1 * w1 + c.a2 * w2) * c.invA0;
        const Sample y = (w - 2.0f * w1 + w2) * c.invA0 * c.invK2;
        shift (w);
        return y;
    }

    Sample allPass (Sample x, const SecondOrderCoeffs& c) noexcept
    {
        const Sample w = x - (c.a1 * w1 + c.a2 * w2) * c.invA0;
        const Sample y = (c.a2 * w + c.a1 * w1) * c.invA0 + w2;
        shift (w);
        return y;
    }

private:
    void shift (Sample w) noexcept
    {
        w2 = w1;
        w1 = w;
    }
};

using SecondOrderSection = BasicSecondOrderSection<float>;

// Damping of the two-pole sections of the Butterworth shapes used by the engines.
constexpr float kButterworth3Damping = 1.0f;         // third order: (s + 1)(s^2 + s + 1)
constexpr float kButterworth2Damping = 1.4142135f;   // second order

} // namespace engine
