// Compiled with AVX2 enabled (and nothing else beyond the baseline: no fused multiply-add), so
// this file runs only where VectorUnit.h finds AVX2.
//
// Every inline call below computePairFramesAvx2 is inlined into it (flatten): this file then
// leaves no out-of-line copy of a shared inline function, which the linker could otherwise pick
// for the baseline code as well (tests/dsp/VectorUnitTests.cpp checks the object file).

#include "source/dsp/engines/LimiterFrames.h"

[[gnu::flatten]] void limiterDSP::computePairFramesAvx2 (limiterDSP& left, limiterDSP& right, int count,
                                                         float* leftSamples, float* rightSamples) noexcept
{
    computeFrames<true> (left, right, count, leftSamples, leftSamples, rightSamples, rightSamples);
}
