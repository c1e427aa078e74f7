#include "VectorUnit.h"

#include <atomic>

namespace
{
engine::VectorUnit detect() noexcept
{
    // Runs while the library loads, possibly before the runtime's own detection: initialise it.
    // The AVX2 flag is set only when the system also saves the AVX registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") ? engine::VectorUnit::avx2 : engine::VectorUnit::sse2;
}

// Detected when the library loads, so that no audio thread ever waits on a first-use guard.
const engine::VectorUnit available = detect();
std::atomic<int> limit { (int) engine::VectorUnit::avx2 };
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
