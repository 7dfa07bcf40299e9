#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lk::load {

// The entry of a crew process: one job on standard input, "R", the go line, the run
// of its shard with its lines on standard output. The process's exit code.
int run_load_crew();

// The go line's start in nanoseconds ("go 123", an optional "+"); none for any other line.
std::optional<std::uint64_t> read_go_line(std::string_view line);
// The machine's monotonic clock in nanoseconds, shared by the application and its crews.
std::uint64_t performance_counter_ns();

} // namespace lk::load
