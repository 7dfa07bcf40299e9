/*
 * Hands ticks and the end of the run on to the run's statistics, with an empty CrewUsage.
 */
#include "load/in_process_output.h"

namespace lk::load {

namespace {

constexpr auto tick_lag = std::chrono::milliseconds(150);

} // namespace

// With current_second() at 3, the tick is due 4.15 s after the plan's start.
ShardOutput::Clock::time_point InProcessOutput::tick_due() const
{
    return m_stats->plan().start + std::chrono::seconds(m_stats->current_second() + 1) + tick_lag;
}

void InProcessOutput::tick(std::uint64_t peak, double late, std::uint64_t dropped)
{
    m_stats->stats_snapshot(1, peak, late, dropped, CrewUsage {});
}

void InProcessOutput::finish(std::uint64_t peak, double late, std::uint64_t dropped)
{
    m_stats->finish_run(peak, late, dropped, CrewUsage {});
}

} // namespace lk::load
