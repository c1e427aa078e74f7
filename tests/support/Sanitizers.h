#pragma once

namespace testing_support
{
// Builds with a sanitizer run every call several times slower, and their test run shares the
// machine with other test processes: a deadline there says "hung", not "slow", so it is this many
// times as long.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int sanitizerSlowdown = 10;
#else
constexpr int sanitizerSlowdown = 1;
#endif
} // namespace testing_support
