// Compiled with AVX2 enabled (and nothing else beyond the baseline: no fused multiply-add), so
// this file runs only where VectorUnit.h finds AVX2.
//
// Every call below computeFramesAvx2 is inlined into it (flatten): this file then leaves no
// out-of-line copy of a shared inline function, which the linker could otherwise pick for the
// baseline code as well (tests/dsp/VectorUnitTests.cpp checks the object file).

#include "FlangeFrames.h"

#include <cstring>
#include <type_traits>

[[gnu::flatten]] void flangeDSP::computeFramesAvx2 (int count, float** inputs, float** outputs, const BlockSettings& s) noexcept
{
    LineVectors<engine::avx2::Lanes8> vectors;
    static_assert (sizeof (vectors) == sizeof (lineVectors), "both carry the same bytes");
    static_assert (std::is_trivially_copyable_v<decltype (vectors)> && std::is_trivially_copyable_v<decltype (lineVectors)>);

    std::memcpy (static_cast<void*> (&vectors), &lineVectors, sizeof (vectors));
    computeFrames (count, inputs, outputs, s, vectors);
    std::memcpy (static_cast<void*> (&lineVectors), &vectors, sizeof (vectors));
}
