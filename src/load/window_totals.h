#pragma once

// The totals of a window of seconds of a stored run, counted again from its kept
// per-second statistics.

#include <cstdint>
#include <string>

#include "load/latency_stats.h"
#include "support/json.h"

namespace lk::load {

// Adds one second of one entry ({c, e, a, s, x, n, p, r, st, sa, to, t}) to `stats`.
void add_kept_to_stats(LatencyStats& stats, const Json& kept);
// {total, totals} over the seconds from `from` up to, not including, `to`.
std::string window_totals_json(const Json& kept_run, std::uint32_t from, std::uint32_t to);

} // namespace lk::load
