#pragma once

// The run loop of one shard: users started and retired by the schedule (or arrivals fed
// to a pool of users), samples handed on, ticks, the end reason, and the wait for the
// users at the end.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "load/sample_channel.h"
#include "load/shard_plan.h"
#include "load/user_thread.h"

namespace lk::load {

// Where a shard's results go: the application's statistics, or a crew's output lines.
class ShardOutput {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~ShardOutput() = default;
    virtual void sample(WireSample sample) = 0;
    // When the next tick falls due.
    virtual Clock::time_point tick_due() const = 0;
    // A tick that fell due, with the most users seen, the largest lateness and the
    // arrivals dropped since the last one.
    virtual void tick(std::uint64_t peak, double late, std::uint64_t dropped) = 0;
    // Once, after the last user ended and the last sample was handed on.
    virtual void finish(std::uint64_t peak, double late, std::uint64_t dropped) = 0;
    // Every round (a crew flushes its lines here).
    virtual void round() { }
};

struct UserSlot {
    std::shared_ptr<std::atomic<bool>> retire;
    std::unique_ptr<UserThread> thread;
};

struct ShardRunner {
    SharedShardPlan plan;
    std::shared_ptr<SampleChannel> samples = std::make_shared<SampleChannel>();
    std::vector<UserSlot> users;
    std::vector<double> scenario_counts;
    std::unique_ptr<ShardOutput> output;
    std::uint64_t started = 0;
    std::uint64_t active = 0;
    std::uint64_t arrivals = 0;
    double late = 0;
    std::uint64_t dropped = 0;
    std::uint64_t peak = 0;
    std::uint64_t slot = 0;
    std::uint64_t started_in_slot = 0;
    // Users still running 10 s after their transfers were cancelled are left behind.
    bool abandoned = false;
};

ShardRunner new_shard_runner(SharedShardPlan plan, std::unique_ptr<ShardOutput> output);
// Runs the shard to its end on the calling thread.
void run_shard(ShardRunner& runner);

// Starts and retires users, or queues the due arrivals, for the time since the start;
// the error stops the run as "failed".
std::optional<std::string> users_at(ShardRunner& runner, double elapsed_ms);
std::optional<std::string> spawn_user(ShardRunner& runner);
// The users or iterations a second the schedule asks for at `t` ms.
double schedule_value(const std::vector<LoadPoint>& points, double t);
// When arrival `a` (from 0) of the whole run is due, in ms; none past the curve's end.
std::optional<double> arrival_time(const std::vector<LoadPoint>& points, std::uint64_t a);
// The scenario the next user or arrival goes to, by shares.
std::size_t choose_scenario(const ShardPlan& plan, const std::vector<double>& counts);

} // namespace lk::load
