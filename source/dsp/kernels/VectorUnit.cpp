#include "VectorUnit.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
engine::VectorUnit detect() noexcept
{
    // Runs while the library loads, possibly before the runtime's own detection: initialise it.
    // The AVX2 flag is set only when the system also saves the AVX registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") ? engine::VectorUnit::avx2 : engine::VectorUnit::sse2;
}

// NIMBRA_VECTOR_UNIT=sse2 keeps a whole process on the baseline kernels, so that their tests and
// benchmarks run on a machine with AVX2 too.
engine::VectorUnit initialLimit() noexcept
{
    const char* asked = std::getenv ("NIMBRA_VECTOR_UNIT");
    return asked != nullptr && std::strcmp (asked, "sse2") == 0 ? engine::VectorUnit::sse2 : engine::VectorUnit::avx2;
}

// Both decided when the library loads, so that no audio thread ever waits on a first-use guard.
const engine::VectorUnit available = detect();
std::atomic<int> limit { (int) initialLimit() };
} // namespace

namespace engine
{
VectorUnit vectorUnit() noexcept
{
    const int allowed = limit.load (std::memory_order_relaxed);
    return (int) available <= allowed ? available : (VectorUnit) allowed;
}

void limitVectorUnit (VectorUnit unit) noexcept
{
    limit.store ((int) unit, std::memory_order_relaxed);
}
} // namespace engine
