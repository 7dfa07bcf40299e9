/*
 * Merges the messages of the crews into one set of run statistics and steers the crews until the
 * run is over. Each round of Relay waits briefly for messages, applies them, checks the schedule
 * and the stop state, and takes a snapshot when one is due. A crew's death or reported failure is
 * recorded in the plan's control, from which pass_stop_on derives the line sent to the crews and a
 * deadline. Rounds end when every crew's output has closed or the deadline passes; the crews are
 * then reaped and leftover messages handled before the final figures.
 */
#include "load/crew_relay.h"

#include <algorithm>
#include <array>

#include "support/utf8.h"

namespace lk::load {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kill_after_stop = std::chrono::seconds(35);
// Limits how long a round sleeps, so a stop set on the control from elsewhere is noticed without
// waiting for a message.
constexpr auto longest_wait = std::chrono::milliseconds(50);
// Crews send telemetry every 100 ms, so this delay lets the last lines of a second arrive before
// its snapshot.
constexpr auto tick_lag = std::chrono::milliseconds(150);

constexpr std::array<std::string_view, 20> known_kinds {"status", "check", "extract", "transaction", "missing",
    "notJson", "tooLarge", "cancelled", "timeout", "dns", "connect", "tls", "redirects", "url", "file", "network",
    "ports", "files", "internal", "aborted"};

// ended means the crew sent its end line, closed that its output is over. Closed without ended is
// how a crew's death is recognised.
struct CrewState {
    std::uint64_t users = 0;
    std::chrono::nanoseconds cpu {0};
    std::uint64_t memory = 0;
    bool ended = false;
    bool closed = false;
};

class Relay {
public:
    Relay(CrewSet crews, std::unique_ptr<RunStats> stats, SharedShardPlan plan)
        : m_set(std::move(crews)), m_stats(std::move(stats)), m_plan(std::move(plan)), m_crews(m_set.crews.size()),
          m_length(
              std::chrono::duration<double, std::milli>(m_plan->schedule.empty() ? 0 : m_plan->schedule.back().first))
    {
    }

    void run()
    {
        while (round()) {
        }
        // The crews are waited for first, and what they still queued is handled next, so late
        // samples and telemetry count in the final figures.
        for (auto& crew : m_set.crews)
            crew->wait();
        while (auto message = m_set.messages->try_receive())
            handle(std::move(*message));
        m_stats->finish_run(m_peak, m_late, m_dropped, usage());
    }

private:
    // With current second 4, the snapshot is due 5.15 s after the start.
    Clock::time_point tick_due() const
    {
        return m_plan->start + std::chrono::seconds(m_stats->current_second() + 1) + tick_lag;
    }

    bool round()
    {
        auto due = tick_due();
        auto now = Clock::now();
        // An overdue tick gives a wait of zero; one due in 120 ms gives 50 ms.
        auto wait = std::min<Clock::duration>(
            std::max<Clock::duration>(due - now, Clock::duration::zero()), longest_wait);
        if (auto message = m_set.messages->receive_until(now + wait)) {
            handle(std::move(*message));
            // Takes the whole backlog before the checks below, so they judge the latest known
            // state of the crews.
            while (auto next = m_set.messages->try_receive())
                handle(std::move(*next));
        }
        // Comes before pass_stop_on so that a stop set at the schedule's end reaches the crews in
        // the same round.
        check_schedule_end();
        pass_stop_on();
        if (Clock::now() >= tick_due()) {
            m_stats->stats_snapshot(1, m_peak, m_late, m_dropped, usage());
            // Users still running carry over into the next second, so the peak restarts from their
            // present number, not from zero.
            m_peak = current_users();
            m_late = 0;
            m_dropped = 0;
        }
        if (std::all_of(m_crews.begin(), m_crews.end(), [](const CrewState& c) { return c.closed; }))
            return false;
        if (m_deadline && Clock::now() >= *m_deadline) {
            // Must be set before the kill: the outputs that close because of it are handled
            // afterwards and would otherwise be reported as crews that died.
            m_killing = true;
            for (auto& crew : m_set.crews)
                crew->kill();
            return false;
        }
        return true;
    }

    void check_schedule_end()
    {
        if (m_deadline || m_plan->control.stopping())
            return;
        if (std::all_of(m_crews.begin(), m_crews.end(), [](const CrewState& c) { return c.ended; }))
            return;
        if (Clock::now() - m_plan->start < m_length)
            return;
        // The users model needs a stop to end, sent on as a halt. Other models get no stop line
        // here, only a time limit: a schedule of 60,000 ms gives a deadline 95 s after the start.
        if (m_plan->model == LoadModel::Users)
            m_plan->control.stop(m_plan->pass_limit ? "deadline" : "done", std::nullopt, false);
        else
            m_deadline = m_plan->start + std::chrono::duration_cast<Clock::duration>(m_length) + kill_after_stop;
    }

    void pass_stop_on()
    {
        if (!m_plan->control.stopping())
            return;
        bool abort = m_plan->control.cancelled();
        // Each line is sent at most once. A halt can still be followed by an abort when the stop
        // turns into a cancel, but nothing follows an abort.
        if (m_sent == Sent::Nothing || (m_sent == Sent::Halt && abort)) {
            for (auto& crew : m_set.crews)
                crew->write_input(abort ? "abort\n" : "halt\n");
            m_sent = abort ? Sent::Abort : Sent::Halt;
        }
        // A deadline already set stays, so going from halt to abort does not give the crews more
        // time.
        if (!m_deadline)
            m_deadline = Clock::now() + kill_after_stop;
    }

    std::uint64_t current_users() const
    {
        std::uint64_t sum = 0;
        for (const auto& crew : m_crews)
            sum += crew.users;
        return sum;
    }

    // Ended crews still count with their last figures, since only their users are reset.
    CrewUsage usage() const
    {
        CrewUsage total;
        for (const auto& crew : m_crews) {
            total.memory += crew.memory;
            total.cpu += crew.cpu;
        }
        return total;
    }

    void crew_died(std::size_t index)
    {
        // Trimming first removes the final line feed, so the search finds the last line with text:
        // "warn\nboom\n" yields "boom". The result is copied because the trimmed view refers to a
        // temporary string.
        std::string tail(trim_unicode_space(m_set.crews[index]->errors()->text()));
        auto last = tail.rfind('\n');
        std::string line = last == std::string::npos ? tail : tail.substr(last + 1);
        if (line.ends_with('\r'))
            line.pop_back();
        m_plan->control.stop("failed",
            line.empty() ? "A part of the load test stopped unexpectedly" : "A part of the load test stopped: " + line,
            true);
    }

    void handle(CrewMessage message)
    {
        if (message.crew >= m_crews.size())
            return;
        CrewState& crew = m_crews[message.crew];
        if (!message.says) {
            crew.closed = true;
            crew.users = 0;
            if (!crew.ended && !m_killing)
                crew_died(message.crew);
            return;
        }
        if (auto* sample = std::get_if<std::unique_ptr<WireSample>>(&*message.says)) {
            take_sample(std::move(**sample));
        } else if (auto* t = std::get_if<CrewTelemetry>(&*message.says)) {
            crew.users = t->users;
            // Seconds become nanoseconds, 1.5 giving 1,500,000,000; a negative value counts as
            // zero.
            crew.cpu = std::chrono::nanoseconds(static_cast<std::int64_t>(std::max(t->cpu, 0.0) * 1e9));
            crew.memory = t->memory;
            // Drops are summed while the other figures replace the crew's previous ones, so each T
            // line must carry only the drops since the one before.
            m_dropped += t->dropped;
            m_peak = std::max(m_peak, current_users());
        } else if (auto* end = std::get_if<CrewEnd>(&*message.says)) {
            crew.ended = true;
            crew.users = 0;
            // One crew's "data" or "deadline" stops the whole run without cancelling, and "failed"
            // cancels it. Other reasons, such as "done", only mark this crew as ended.
            if (end->reason == "data" || end->reason == "deadline")
                m_plan->control.stop(end->reason, std::nullopt, false);
            else if (end->reason == "failed")
                m_plan->control.stop("failed", end->message, true);
        }
    }

    // An answer wins over a failure pair, and a sample with neither is dropped before it can
    // affect the lateness or the statistics.
    void take_sample(WireSample sample)
    {
        if (sample.a) {
            sample.f.reset();
            if (sample.a->x) {
                sample.a->x->k = intern_failure_kind(sample.a->x->k);
                if (sample.a->x->r)
                    sample.a->x->r = intern_failure_kind(*sample.a->x->r);
            }
        } else if (sample.f) {
            sample.f->first = intern_failure_kind(sample.f->first);
        } else {
            return;
        }
        if (sample.late > m_late)
            m_late = sample.late;
        m_stats->record_sample(std::move(sample));
    }

    enum class Sent { Nothing, Halt, Abort };

    // Members are initialized in this order, and m_crews and m_length are computed from m_set and
    // m_plan, which therefore must stay ahead of them.
    CrewSet m_set;
    std::unique_ptr<RunStats> m_stats;
    SharedShardPlan m_plan;
    std::vector<CrewState> m_crews;
    std::chrono::duration<double, std::milli> m_length;
    std::uint64_t m_peak = 0;
    double m_late = 0;
    std::uint64_t m_dropped = 0;
    bool m_killing = false;
    Sent m_sent = Sent::Nothing;
    std::optional<Clock::time_point> m_deadline;
};

} // namespace

// A name outside the list becomes "network", so a crew cannot introduce new kinds into the
// statistics: "dns" stays as it is, "other" does not.
std::string intern_failure_kind(std::string_view kind)
{
    for (auto known : known_kinds)
        if (known == kind)
            return std::string(known);
    return "network";
}

void drive_load_run(CrewSet crews, std::unique_ptr<RunStats> stats, SharedShardPlan plan)
{
    Relay(std::move(crews), std::move(stats), std::move(plan)).run();
}

} // namespace lk::load
