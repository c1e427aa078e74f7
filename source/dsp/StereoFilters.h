#pragma once

// The output low-pass and the two-pole sections of EngineHelpers.h for both channels of a stereo
// engine at once: the left sample in lane 0 and the right one in lane 1 of a four-lane vector
// (lanes 2 and 3 carry zeros). Each lane performs the operations of the mono section, in the same
// order and in single precision, so each channel comes out the same to the last bit as through
// the mono section; the two channels only share the instructions.

#include "EngineHelpers.h"

namespace engine::stereo
{
// A four-lane float vector of the compiler (SSE2 on x86-64); arithmetic works lane by lane.
using Frame = float __attribute__ ((vector_size (16)));

inline Frame frame (float left, float right) noexcept { return Frame { left, right, 0.0f, 0.0f }; }
inline Frame splat (float value) noexcept { return Frame { value, value, value, value }; }

struct SecondOrderSection
{
    Frame w1 {}, w2 {};

    void clear() noexcept { w1 = w2 = Frame {}; }

    Frame lowPass (Frame x, const SecondOrderCoeffs& c) noexcept
    {
        const Frame w = x - (c.a1 * w1 + c.a2 * w2) * c.invA0;
        const Frame y = (w + 2.0f * w1 + w2) * c.invA0;
        shift (w);
        return y;
    }

    Frame highPass (Frame x, const SecondOrderCoeffs& c) noexcept
    {
        const Frame w = x - (c.a1 * w1 + c.a2 * w2) * c.invA0;
        const Frame y = (w - 2.0f * w1 + w2) * c.invA0 * c.invK2;
        shift (w);
        return y;
    }

private:
    void shift (Frame w) noexcept
    {
        w2 = w1;
        w1 = w;
    }
};

struct FirstOrderSection
{
    Frame x1 {}, y1 {};

    void clear() noexcept { x1 = y1 = Frame {}; }

    Frame lowPass (Frame x, const FirstOrderCoeffs& c) noexcept
    {
        const Frame y = (x + x1 - c.feedback * y1) * c.norm;
        x1 = x;
        y1 = y;
        return y;
    }
};

struct OutputLowPass
{
    FirstOrderSection first;
    std::array<SecondOrderSection, 4> sections;

    void clear() noexcept
    {
        first.clear();
        for (auto& s : sections)
            s.clear();
    }

    Frame process (Frame x, const OutputLowPassCoeffs& c) noexcept
    {
        Frame y = first.lowPass (x, c.first);

        for (size_t i = 0; i < sections.size(); ++i)
            y = sections[i].lowPass (y, c.sections[i]);

        return y;
    }
};
} // namespace engine::stereo
