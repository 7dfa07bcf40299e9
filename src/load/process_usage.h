#pragma once

// What this process has used so far: CPU time (user and system) and resident memory.

#include <chrono>
#include <cstdint>

namespace lk::load {

// Zero when the system does not tell.
std::chrono::nanoseconds process_cpu_time();
std::uint64_t resident_bytes();

} // namespace lk::load
