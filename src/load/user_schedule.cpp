/*
 * Works out from the time since the start how many users a shard must have, or which arrivals are
 * due, and starts the threads for them. users_at passes the time to users_model, which steers the
 * user count, or to rate_model, which queues arrivals and grows the pool that takes them. Both
 * limit their starts through slot_allowance and create users in spawn_user, which keeps the
 * runner's counts. Shards do not talk to each other here: each derives its part of the run from
 * shard_index and shard_count.
 */
#include "load/shard_runner.h"

#include <algorithm>
#include <cmath>

#include "load/virtual_user.h"

namespace lk::load {

namespace {

constexpr double max_users = 1000;
constexpr double slot_ms = 50;
constexpr double arrival_lead_ms = 5;

std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// Moves to the start slot of `t`, allowing a new slot its starts; the starts left.
std::uint64_t slot_allowance(ShardRunner& runner, double t)
{
    const ShardPlan& plan = *runner.plan;
    // Shards are staggered within the 50 ms slot: of two, shard 1 begins its slots 25 ms later.
    double shifted = std::max(
        t - static_cast<double>(plan.shard_index) * slot_ms / static_cast<double>(plan.shard_count), 0.0);
    auto slot = static_cast<std::uint64_t>(std::floor(shifted / slot_ms));
    if (slot != runner.slot) {
        runner.slot = slot;
        runner.started_in_slot = 0;
    }
    // The 100 starts of a slot are split and rounded up, so three shards get 34 each.
    std::uint64_t allowed = ceil_div(100, plan.shard_count);
    return allowed > runner.started_in_slot ? allowed - runner.started_in_slot : 0;
}

std::optional<std::string> users_model(ShardRunner& runner, double t)
{
    ShardPlan& plan = *runner.plan;
    double value = std::round(schedule_value(plan.schedule, t));
    auto target = static_cast<std::uint64_t>(std::clamp(value, 0.0, max_users));
    // Splits the target so that the parts add up to it: 7 users over 3 shards give 3, 2 and 2.
    std::uint64_t shard_target = target > plan.shard_index ? ceil_div(target - plan.shard_index, plan.shard_count) : 0;
    std::uint64_t allowance = slot_allowance(runner, t);
    while (runner.active < shard_target && allowance > 0) {
        if (auto error = spawn_user(runner))
            return error;
        --allowance;
    }
    bool retired = false;
    for (auto slot = runner.users.rbegin(); slot != runner.users.rend() && runner.active > shard_target; ++slot) {
        // Retired earlier but not yet joined; active was already lowered for it.
        if (slot->retire->load())
            continue;
        slot->retire->store(true);
        --runner.active;
        retired = true;
    }
    // Wakes parked users, so that a retired one need not sit out its think time.
    if (retired)
        plan.control.wake_all();
    return std::nullopt;
}

std::optional<std::string> rate_model(ShardRunner& runner, double t)
{
    ShardPlan& plan = *runner.plan;
    std::uint64_t appended = 0;
    std::uint64_t queued = 0;
    std::uint64_t waiting = 0;
    {
        std::lock_guard lock(plan.arrivals.lock);
        while (auto due = arrival_time(plan.schedule, runner.arrivals)) {
            if (*due > t + arrival_lead_ms)
                break;
            // Each shard counts the arrivals of the whole run and keeps its own: shard 1 of 2
            // takes 1, 3, 5.
            std::uint64_t number = runner.arrivals++;
            if (number % plan.shard_count != plan.shard_index)
                continue;
            // A full queue drops the arrival for good: its number is spent, and no scenario is
            // charged for it.
            if (plan.arrivals.queue.size() >= plan.max_users) {
                ++runner.dropped;
                continue;
            }
            std::size_t scenario = choose_scenario(plan, runner.scenario_counts);
            ++runner.scenario_counts[scenario];
            auto offset = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double, std::milli>(*due));
            plan.arrivals.queue.push_back(Arrival {plan.start + offset, scenario});
            ++appended;
        }
        queued = plan.arrivals.queue.size();
        waiting = plan.arrivals.waiting;
    }
    for (std::uint64_t i = 0; i < appended; ++i)
        plan.control.wake_one();
    std::uint64_t allowance = slot_allowance(runner, t);
    std::uint64_t slots = runner.users.size();
    std::uint64_t room = plan.max_users > slots ? plan.max_users - slots : 0;
    // Users still setting up count as idle, or the next round would start more for the same
    // arrivals: 5 queued, 2 waiting and 1 starting need 2 more.
    std::uint64_t idle = waiting + plan.arrivals.starting.load();
    std::uint64_t needed = queued > idle ? queued - idle : 0;
    for (std::uint64_t count = std::min({allowance, room, needed}); count > 0; --count)
        if (auto error = spawn_user(runner))
            return error;
    return std::nullopt;
}

} // namespace

// Follows a straight line between points: from (0, 0) to (10000, 100), 2500 ms gives 25. Where two
// points share a time, the later one holds from that time on; past the end the last value holds.
double schedule_value(const std::vector<LoadPoint>& points, double t)
{
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        auto [t0, y0] = points[i];
        auto [t1, y1] = points[i + 1];
        if (t1 > t && t1 > t0) {
            double f = std::clamp((t - t0) / (t1 - t0), 0.0, 1.0);
            return y0 + (y1 - y0) * f;
        }
    }
    return points.empty() ? 0 : points.back().second;
}

std::optional<double> arrival_time(const std::vector<LoadPoint>& points, std::uint64_t a)
{
    // Arrival a falls where the area under the curve reaches a + 0.5: at a steady 10 a second,
    // arrival 0 is due at 50 ms and arrival 1 at 150 ms.
    double wanted = static_cast<double>(a) + 0.5;
    double sum = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        auto [t0, y0] = points[i];
        auto [t1, y1] = points[i + 1];
        if (t1 <= t0)
            continue;
        double part = (y0 + y1) / 2 * (t1 - t0) / 1000;
        if (sum + part < wanted) {
            sum += part;
            continue;
        }
        // Solves b * x + c * x * x = rest for x in ms. This form never divides by c, which is 0 on
        // a flat stretch: 10 a second gives b = 0.01, and a rest of 0.5 gives x = 1 / 0.02 = 50.
        double rest = wanted - sum;
        double b = y0 / 1000;
        double c = (y1 - y0) / (t1 - t0) / 2000;
        double divisor = b + std::sqrt(std::max(b * b + 4 * c * rest, 0.0));
        double x = divisor > 0 ? 2 * rest / divisor : 0;
        return t0 + std::clamp(x, 0.0, t1 - t0);
    }
    return std::nullopt;
}

std::size_t choose_scenario(const ShardPlan& plan, const std::vector<double>& counts)
{
    double total = 1;
    for (double count : counts)
        total += count;
    std::size_t best = 0;
    double best_value = -INFINITY;
    for (std::size_t j = 0; j < plan.scenarios.size(); ++j) {
        // The scenario furthest behind its share wins, the first one on a tie: weights 0.75 and
        // 0.25 give the order 0, 0, 1, 0.
        double value = plan.scenarios[j].weight * total - counts[j];
        if (value > best_value) {
            best_value = value;
            best = j;
        }
    }
    return best;
}

std::optional<std::string> users_at(ShardRunner& runner, double elapsed_ms)
{
    return runner.plan->model == LoadModel::Users ? users_model(runner, elapsed_ms) : rate_model(runner, elapsed_ms);
}

std::optional<std::string> spawn_user(ShardRunner& runner)
{
    ShardPlan& plan = *runner.plan;
    // Numbers do not repeat across shards: shard 1 of 2 starts users 2, 4, 6. The user itself gets
    // the number counted from 0, which can pick its data row.
    std::uint64_t number = plan.shard_index + runner.started * plan.shard_count + 1;
    std::size_t scenario = 0;
    if (plan.model == LoadModel::Users) {
        scenario = choose_scenario(plan, runner.scenario_counts);
        ++runner.scenario_counts[scenario];
    } else {
        // Raised before the thread exists, because the user lowers it after its set-up and the
        // unsigned count must not pass below 0.
        ++plan.arrivals.starting;
    }
    auto retire = std::make_shared<std::atomic<bool>>(false);
    UserStart start {runner.samples, runner.plan, retire, number - 1, scenario};
    auto thread = UserThread::start("load-user-" + std::to_string(number),
        [start = std::move(start)]() mutable { run_virtual_user(std::move(start)); });
    if (thread.is_error()) {
        if (plan.model == LoadModel::Rate)
            --plan.arrivals.starting;
        else
            --runner.scenario_counts[scenario];
        return "Cannot start user " + std::to_string(number) + ": " + thread.error();
    }
    runner.users.push_back(UserSlot {std::move(retire), thread.release_value()});
    ++runner.started;
    ++runner.active;
    ++runner.started_in_slot;
    return std::nullopt;
}

} // namespace lk::load
