#pragma once

// Which vector unit the eight-line kernels and the limiter pair run on: the baseline SSE2 of
// every x86-64 processor, or AVX2 where the processor and the system offer it. The two kernels
// perform the same single-precision operations in the same order (no fused multiply-add), so they
// give the same output to the bit; AVX2 only does eight lanes per instruction instead of four
// (the limiter, with two lanes, takes fewer instructions for the same operations). The choice is
// read once per block, so an engine may change kernels between blocks.

namespace engine
{
enum class VectorUnit
{
    sse2,
    avx2
};

// The widest unit this machine offers, within the limit below.
VectorUnit vectorUnit() noexcept;

// Keeps the kernels at or below `unit`: tests run the baseline kernels on any machine.
void limitVectorUnit (VectorUnit unit) noexcept;
} // namespace engine
