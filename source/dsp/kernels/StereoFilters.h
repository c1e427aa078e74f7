#pragma once

// The filter sections of source/dsp/primitives for both channels of a stereo engine at once: the
// left sample in lane 0 and the right one in lane 1 of a four-lane vector (lanes 2 and 3 carry
// zeros).
// Each lane performs the operations of the float section in the same order and in single
// precision, so each channel comes out the same to the last bit; the two channels only share
// the instructions.

#include "Lanes.h"
#include "source/dsp/primitives/FirstOrderSection.h"
#include "source/dsp/primitives/OutputLowPass.h"
#include "source/dsp/primitives/SecondOrderSection.h"

#include <array>

namespace engine::stereo
{
using Frame = Lanes;

inline Frame frame (float left, float right) noexcept { return Frame { left, right, 0.0f, 0.0f }; }

using FirstOrderSection = BasicFirstOrderSection<Frame>;
using SecondOrderSection = BasicSecondOrderSection<Frame>;
using OutputLowPass = BasicOutputLowPass<Frame>;

// What Canyon and Vevar Ovezaz keep of a chunk of frames while their network runs (each frame's
// wet output, bypass ramp r and mix m), and what they do with it then: the output low-pass over
// the wet frames in a loop of its own, where its recursions wait on nothing else, then for each
// frame the dry/wet and bypass mix, out = r x + (1 - r) (x (1 - m) + wet m) per channel. Each
// output follows its own frame's inputs, which an in-place buffer still holds.
struct OutputChunk
{
    static constexpr int maximumFrames = 128;

    std::array<Frame, maximumFrames> wet;
    std::array<float, maximumFrames> ramps, mixes;

    // The chunk's first `frames` frames, which are frames start.. of the channels.
    void lowPassAndMix (OutputLowPass& lowPass, const OutputLowPassCoeffs& coeffs, int frames, float** inputs,
                        float** outputs, int start) noexcept
    {
        for (size_t j = 0; j < (size_t) frames; ++j)
            wet[j] = lowPass.process (wet[j], coeffs);

        for (size_t j = 0; j < (size_t) frames; ++j)
        {
            const size_t i = (size_t) start + j;
            const float x0 = inputs[0][i], x1 = inputs[1][i], r = ramps[j], m = mixes[j];
            outputs[0][i] = r * x0 + (1.0f - r) * (x0 * (1.0f - m) + wet[j][0] * m);
            outputs[1][i] = r * x1 + (1.0f - r) * (x1 * (1.0f - m) + wet[j][1] * m);
        }
    }
};
} // namespace engine::stereo
