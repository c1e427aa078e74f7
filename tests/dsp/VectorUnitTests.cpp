#include <gtest/gtest.h>

#include "source/dsp/kernels/VectorUnit.h"
#include "tests/support/ElfSymbols.h"

#include <algorithm>
#include <cstdlib>
#include <string>

// The engines run their eight-line kernels on AVX2 where the processor has it, and on the
// baseline SSE2 code of every x86-64 processor otherwise.

TEST (VectorUnit, FollowsTheProcessorUnlessTheProcessIsKeptOnSse2)
{
    const char* asked = std::getenv ("NIMBRA_VECTOR_UNIT");
    const bool keptOnSse2 = asked != nullptr && std::string (asked) == "sse2";
    const bool hasAvx2 = __builtin_cpu_supports ("avx2");

    EXPECT_EQ (engine::vectorUnit(), hasAvx2 && ! keptOnSse2 ? engine::VectorUnit::avx2 : engine::VectorUnit::sse2);
}

// The AVX2 kernels' file is compiled with AVX2 enabled. Any inline function it left out of line
// would be one more copy of a function the baseline code shares, and the linker may keep either:
// a processor without AVX2 would then stop on an illegal instruction outside the kernels.
TEST (VectorUnit, Avx2ObjectsDefineNothingButTheirKernels)
{
    // The object files, separated by colons.
    const std::string objects = NIMBRA_AVX2_OBJECTS;
    size_t files = 0;

    for (size_t start = 0; start < objects.size(); ++files)
    {
        const size_t end = std::min (objects.find (':', start), objects.size());
        const std::string path = objects.substr (start, end - start);
        start = end + 1;

        size_t kernels = 0;

        for (const auto& name : testing_support::definedSymbols (path, SHT_SYMTAB, false))
        {
            // The pointer to the exception personality routine is data, the same in every object.
            if (name.rfind ("DW.ref.", 0) == 0)
                continue;

            EXPECT_NE (name.find ("Avx2"), std::string::npos) << path << " defines " << name;
            ++kernels;
        }

        EXPECT_EQ (kernels, 1u) << path;
    }

    EXPECT_EQ (files, 3u) << objects;
}
