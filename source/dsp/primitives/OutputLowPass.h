#pragma once

#include "FirstOrderSection.h"
#include "Prewarp.h"
#include "Rates.h"
#include "SecondOrderSection.h"

#include <array>
#include <cstddef>

namespace engine
{

// The ninth-order Butterworth output low-pass at 22 kHz: a first-order section, then four
// two-pole sections with damping 2 cos 20, 40, 60 and 80 degrees.

constexpr float kOutputLowPassHz = 22000.0f;
constexpr std::array<float, 4> kOutputLowPassDamping { 1.8793852f, 1.5320889f, 1.0f, 0.34729636f };

// Above 44 kHz the cutoff is 22 kHz as designed; at lower rates 22 kHz is at or past Nyquist,
// where the bilinear design has no stable meaning, so the cutoff is held below Nyquist.
inline float outputLowPassCutoff (float fs)
{
    return fs > 2.0f * kOutputLowPassHz ? kOutputLowPassHz : kMaxCutoffShareOfRate * fs;
}

struct OutputLowPassCoeffs
{
    FirstOrderCoeffs first;
    std::array<SecondOrderCoeffs, 4> sections;

    void set (float fs) noexcept
    {
        const float K = prewarp (outputLowPassCutoff (fs), fs);
        first.set (K);

        for (size_t i = 0; i < sections.size(); ++i)
            sections[i].set (K, kOutputLowPassDamping[i]);
    }
};

template <typename Sample>
struct BasicOutputLowPass
{
    BasicFirstOrderSection<Sample> first;
    std::array<BasicSecondOrderSection<Sample>, 4> sections;

    void clear() noexcept
    {
        first.clear();
        for (auto& s : sections)
            s.clear();
    }

    Sample process (Sample x, const OutputLowPassCoeffs& c) noexcept
    {
        Sample y = first.lowPass (x, c.first);

        for (size_t i = 0; i < sections.size(); ++i)
            y = sections[i].lowPass (y, c.sections[i]);

        return y;
    }
};

using OutputLowPass = BasicOutputLowPass<float>;

} // namespace engine
