// Compiled with AVX2 enabled (and nothing else beyond the baseline: no fused multiply-add), so
// this file runs only where VectorUnit.h finds AVX2.
//
// Every inline call below computeFramesAvx2 is inlined into it (flatten): this file then leaves
// no out-of-line copy of a shared inline function, which the linker could otherwise pick for the
// baseline code as well (tests/dsp/VectorUnitTests.cpp checks the object file).

#include "source/dsp/engines/CanyonFrames.h"

[[gnu::flatten]] void canyonDSP::computeFramesAvx2 (int count, float** inputs, float** outputs, const BlockSettings& b) noexcept
{
    engine::avx2::inAvxVectors (loopVectors, [&] (auto& vectors) { computeFrames (count, inputs, outputs, b, vectors); });
}
