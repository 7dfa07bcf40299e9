#pragma once

// The application's side of a run over crews (thread "load-relay"): the crews' lines
// merged into the run's statistics, a tick a second, the stop passed on as "halt" or
// "abort", crews killed 35 s after a stop, every crew reaped, and the run's end.

#include <memory>

#include "load/crew_launcher.h"
#include "load/run_stats.h"

namespace lk::load {

void drive_load_run(CrewSet crews, std::unique_ptr<RunStats> stats, SharedShardPlan plan);

// A failure kind the run knows, or "network" for any other text.
std::string intern_failure_kind(std::string_view kind);

} // namespace lk::load
