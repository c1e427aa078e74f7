#pragma once

// Rendering an engine on the baseline SSE2 kernels, on the AVX2 ones, or switching between them
// at every block: the two give the same bits, and an engine's state passes between them.

#include "source/dsp/kernels/VectorUnit.h"
#include "source/dsp/engines/dspFaust.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>

enum class Kernels
{
    sse2,
    avx2,
    alternating   // the other unit for every block, starting on AVX2
};

// Lifts any limit on the kernels for the test's scope, and puts back the unit the process ran on.
struct AnyVectorUnit
{
    AnyVectorUnit() { engine::limitVectorUnit (engine::VectorUnit::avx2); }
    ~AnyVectorUnit() { engine::limitVectorUnit (before); }

    static bool hasAvx2() { return engine::vectorUnit() == engine::VectorUnit::avx2; }

    const engine::VectorUnit before = engine::vectorUnit();
};

// Renders the input in blocks of `block` frames; changeHalfway() runs once, ahead of the block
// that holds the middle frame, to move controls.
template <typename ChangeHalfway>
StereoSignal renderOnKernels (Kernels kernels, dspFaust& engine, const StereoSignal& input, int block, ChangeHalfway&& changeHalfway)
{
    StereoSignal out { Signal (input.size()), Signal (input.size()) };
    bool onAvx2 = kernels != Kernels::sse2;

    for (size_t start = 0; start < input.size(); start += (size_t) block)
    {
        const size_t n = std::min ((size_t) block, input.size() - start);

        if (start <= input.size() / 2 && input.size() / 2 < start + n)
            changeHalfway();

        engine::limitVectorUnit (onAvx2 ? engine::VectorUnit::avx2 : engine::VectorUnit::sse2);
        onAvx2 = kernels == Kernels::alternating ? ! onAvx2 : onAvx2;

        float* ins[] { const_cast<float*> (input.left.data() + start), const_cast<float*> (input.right.data() + start) };
        float* outs[] { out.left.data() + start, out.right.data() + start };
        engine.compute ((int) n, ins, outs);
    }

    return out;
}

// render (kernels) on AVX2 throughout and switching at every block gives the bits it gives on
// SSE2 throughout. Skips the test on a processor without AVX2, where only SSE2 can run.
template <typename Render>
void expectTheSameBitsOnEveryKernel (Render&& render)
{
    AnyVectorUnit anyUnit;

    if (! AnyVectorUnit::hasAvx2())
        GTEST_SKIP() << "this processor has no AVX2: only the baseline kernels can run";

    const StereoSignal sse2 = render (Kernels::sse2);

    for (auto kernels : { Kernels::avx2, Kernels::alternating })
    {
        const StereoSignal other = render (kernels);
        EXPECT_EQ (sse2.left, other.left) << (kernels == Kernels::avx2 ? "on AVX2" : "alternating");
        EXPECT_EQ (sse2.right, other.right) << (kernels == Kernels::avx2 ? "on AVX2" : "alternating");
    }
}
