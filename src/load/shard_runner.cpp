/*
 * Drives one shard from its first user to its last sample, on the calling thread. RoundLoop
 * repeats a round: wait for samples and hand them on, follow the schedule, check the data, react
 * to a stop, tick, and decide whether to leave. User threads reach it through the sample channel
 * and the plan's control, flags and counters. A stop first lets users end by themselves, then
 * cancels their transfers, then leaves them behind. After the loop, run_shard settles the threads
 * before it drains the channel and finishes the output.
 */
#include "load/shard_runner.h"

#include <algorithm>

namespace lk::load {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Counted from the stop, or from the end of a rate schedule: stopped at 100 s, users are cancelled
// at 130 s and left behind at 140 s.
constexpr auto stop_grace = std::chrono::seconds(30);
// After the cancel, how long users still running are waited for before the run ends.
constexpr auto abandon_after = std::chrono::seconds(10);
constexpr std::string_view unprepared_message =
    "The virtual users cannot start: libcurl refused their handle or cookies";

bool any_alive(const ShardRunner& runner)
{
    return std::any_of(
        runner.users.begin(), runner.users.end(), [](const UserSlot& slot) { return slot.thread->alive(); });
}

// The rate model counts passes under way, not threads, since its pool also holds users waiting for
// an arrival. The users model leaves out a retired user at once, even while it finishes a request.
std::uint64_t current_users(const ShardRunner& runner)
{
    if (runner.plan->model == LoadModel::Rate)
        return runner.plan->arrivals.busy.load();
    return static_cast<std::uint64_t>(std::count_if(runner.users.begin(), runner.users.end(),
        [](const UserSlot& slot) { return !slot.retire->load() && slot.thread->alive(); }));
}

void flush_sample(ShardRunner& runner, WireSample sample)
{
    if (sample.late > runner.late)
        runner.late = sample.late;
    runner.output->sample(std::move(sample));
}

// Blocks for the first sample only, then empties the channel without waiting.
void take_samples(ShardRunner& runner, Clock::time_point until)
{
    auto first = runner.samples->receive_until(until);
    if (!first)
        return;
    flush_sample(runner, std::move(*first));
    while (auto next = runner.samples->try_receive())
        flush_sample(runner, std::move(*next));
}

void join_retired(ShardRunner& runner)
{
    auto& users = runner.users;
    for (std::size_t index = 0; index < users.size();) {
        if (users[index].retire->load() && !users[index].thread->alive()) {
            users[index].thread->join();
            // The last slot fills the gap, so the index stays put to check the slot moved in. The
            // order of the users is not kept.
            users[index] = std::move(users.back());
            users.pop_back();
        } else {
            ++index;
        }
    }
}

void tick(ShardRunner& runner)
{
    join_retired(runner);
    std::uint64_t users = current_users(runner);
    runner.output->tick(runner.peak, runner.late, runner.dropped);
    runner.peak = users;
    runner.late = 0;
    runner.dropped = 0;
    // Ticks missed during a long round are made up with the present users. The loop ends only if
    // the tick calls move tick_due on.
    while (Clock::now() >= runner.output->tick_due())
        runner.output->tick(users, 0, 0);
}

class RoundLoop {
public:
    explicit RoundLoop(ShardRunner& runner)
        : m_runner(runner), m_plan(*runner.plan), m_length(std::chrono::duration<double, std::milli>(
                                                      m_plan.schedule.empty() ? 0 : m_plan.schedule.back().first)),
          m_longest_wait(m_plan.model == LoadModel::Rate ? milliseconds(2) : milliseconds(50))
    {
    }

    void run()
    {
        while (round()) {
        }
    }

private:
    // One round; false once the runner may leave the loop.
    bool round()
    {
        Clock::time_point due = m_runner.output->tick_due();
        Clock::time_point now = Clock::now();
        // With a tick due in 20 ms the users model waits up to 20 ms, with one due in 300 ms up to
        // 50 ms, and for an overdue tick not at all.
        take_samples(m_runner,
            now +
                std::min<Clock::duration>(
                    std::max<Clock::duration>(due - now, Clock::duration::zero()), m_longest_wait));
        m_runner.output->round();
        if (!m_deadline)
            schedule();
        check_data();
        m_runner.peak = std::max(m_runner.peak, current_users(m_runner));
        // Done once: parked users must be woken to see the stop, and a deadline already set by the
        // end of a rate schedule is kept.
        if (m_plan.control.stopping() && !m_stop_seen) {
            m_stop_seen = true;
            m_plan.control.wake_all();
            if (!m_deadline)
                m_deadline = Clock::now() + stop_grace;
        }
        if (Clock::now() >= m_runner.output->tick_due())
            tick(m_runner);
        if (!m_deadline)
            return true;
        if (m_runner.users.empty() || !any_alive(m_runner))
            return false;
        if (Clock::now() >= *m_deadline && !m_plan.control.cancelled())
            m_plan.control.stop("done", std::nullopt, true);
        if (Clock::now() >= *m_deadline + abandon_after) {
            m_runner.abandoned = true; // a transfer ignored the cancel: the run ends without it
            return false;
        }
        return true;
    }

    void schedule()
    {
        if (m_plan.control.stopping())
            return;
        if (no_user_could_start()) {
            m_plan.control.stop("failed", std::string(unprepared_message), true);
            return;
        }
        // active does not fall when a user ends by itself, so this holds once all the users were
        // started and have ended.
        if (m_plan.pass_limit && m_runner.active >= m_plan.max_users && !any_alive(m_runner)) {
            m_plan.control.stop(m_plan.data_exhausted ? "data" : "done", std::nullopt, false);
            return;
        }
        auto elapsed = std::max<Clock::duration>(Clock::now() - m_plan.start, Clock::duration::zero());
        double elapsed_ms = std::chrono::duration<double, std::milli>(elapsed).count();
        if (elapsed < m_length) {
            if (auto error = users_at(m_runner, elapsed_ms))
                m_plan.control.stop("failed", std::move(error), true);
            return;
        }
        if (m_plan.model == LoadModel::Users) {
            m_plan.control.stop(m_plan.pass_limit ? "deadline" : "done", std::nullopt, false);
            return;
        }
        // Queues the arrivals due by the very end before closing, as closed tells users that an
        // empty queue stays empty. The deadline set below keeps this from running twice.
        if (auto error = users_at(m_runner, m_length.count()))
            m_plan.control.stop("failed", std::move(error), true);
        {
            std::lock_guard lock(m_plan.arrivals.lock);
            m_plan.arrivals.closed = true;
        }
        m_plan.control.wake_all();
        m_deadline = Clock::now() + stop_grace;
    }

    // Every user started so far failed to set up its handle or cookies, and none runs.
    bool no_user_could_start() const
    {
        return m_plan.prepared_users == 0 && m_plan.unprepared_users > 0 &&
            m_plan.unprepared_users == m_runner.started && !any_alive(m_runner);
    }

    void check_data()
    {
        if (m_plan.control.stopping() || !m_plan.data_exhausted)
            return;
        // In the users model others may still be working with rows they have, so the stop waits
        // until none runs.
        if (m_plan.model == LoadModel::Rate || !any_alive(m_runner))
            m_plan.control.stop("data", std::nullopt, false);
    }

    ShardRunner& m_runner;
    ShardPlan& m_plan;
    std::chrono::duration<double, std::milli> m_length;
    // Shorter for the rate model, whose arrivals are queued only 5 ms before they are due: rounds
    // of 50 ms would queue many of them late.
    milliseconds m_longest_wait;
    std::optional<Clock::time_point> m_deadline;
    bool m_stop_seen = false;
};

} // namespace

ShardRunner new_shard_runner(SharedShardPlan plan, std::unique_ptr<ShardOutput> output)
{
    ShardRunner runner;
    // Reads the plan, so it comes before the move below empties the pointer.
    runner.scenario_counts.assign(plan->scenarios.size(), 0);
    runner.plan = std::move(plan);
    runner.output = std::move(output);
    return runner;
}

void run_shard(ShardRunner& runner)
{
    RoundLoop(runner).run();
    for (auto& slot : runner.users) {
        // Releasing a UserThread joins it, so a user left behind must be detached or the wait
        // would start again.
        if (runner.abandoned && slot.thread->alive())
            slot.thread->detach();
        else
            slot.thread->join();
    }
    // The joined users can add nothing more, so this takes their last samples; closing comes after
    // it.
    while (auto sample = runner.samples->try_receive())
        flush_sample(runner, std::move(*sample));
    runner.samples->close();
    runner.output->finish(runner.peak, runner.late, runner.dropped);
}

} // namespace lk::load
