#pragma once

#include <cstdint>

namespace lk {

// Wall-clock time in Unix milliseconds; 0 for a clock before 1970.
std::int64_t now_unix_ms();
// Monotonic time in nanoseconds (CLOCK_MONOTONIC), for durations and cache ages.
std::int64_t monotonic_ns();

} // namespace lk
