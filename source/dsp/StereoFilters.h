#pragma once

// The filter sections of EngineHelpers.h for both channels of a stereo engine at once: the left
// sample in lane 0 and the right one in lane 1 of a four-lane vector (lanes 2 and 3 carry zeros).
// Each lane performs the operations of the float section in the same order and in single
// precision, so each channel comes out the same to the last bit; the two channels only share
// the instructions.

#include "Lanes.h"

namespace engine::stereo
{
using Frame = Lanes;

inline Frame frame (float left, float right) noexcept { return Frame { left, right, 0.0f, 0.0f }; }

using FirstOrderSection = BasicFirstOrderSection<Frame>;
using SecondOrderSection = BasicSecondOrderSection<Frame>;
using OutputLowPass = BasicOutputLowPass<Frame>;
} // namespace engine::stereo
