#pragma once

// The output of a run inside the application: samples go straight into the run's
// statistics, a second closes 150 ms after its end, and the end closes the run.

#include <memory>

#include "load/run_stats.h"
#include "load/shard_runner.h"

namespace lk::load {

class InProcessOutput : public ShardOutput {
public:
    explicit InProcessOutput(std::unique_ptr<RunStats> stats) : m_stats(std::move(stats)) { }

    void sample(WireSample sample) override { m_stats->record_sample(std::move(sample)); }
    Clock::time_point tick_due() const override;
    void tick(std::uint64_t peak, double late, std::uint64_t dropped) override;
    void finish(std::uint64_t peak, double late, std::uint64_t dropped) override;

private:
    std::unique_ptr<RunStats> m_stats;
};

} // namespace lk::load
