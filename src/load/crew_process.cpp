/*
 * Runs one shard of a load test in a process that is steered over standard input and reports on
 * standard output. run_load_crew reads the job, builds the shard plan, answers ready and waits for
 * the go line before it runs the shard. Input is read by one thread at a time: the main thread
 * takes the job and go lines, then a detached thread takes the control lines. That thread affects
 * the run only through the control of the shared plan, while samples, telemetry and the end
 * message go through one CrewLineWriter.
 */
#include "load/crew_process.h"

#include <charconv>
#include <csignal>
#include <ctime>
#include <set>
#include <thread>
#include <tuple>
#include <unistd.h>

#include "load/crew_job.h"
#include "load/crew_lines.h"
#include "load/fd_lines.h"
#include "load/plan_validation.h"
#include "load/process_usage.h"
#include "load/shard_runner.h"
#include "support/utf8.h"

namespace lk::load {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto telemetry_every = std::chrono::milliseconds(100);
constexpr auto flush_every = std::chrono::milliseconds(20);

// A crew's output: its samples as S lines (an error sample once per failure key), a T
// line every 100 ms, and the E line at the end.
class CrewShardOutput : public ShardOutput {
public:
    // Both references are kept, so the writer and the plan must outlive this output.
    CrewShardOutput(CrewLineWriter& writer, const ShardPlan& plan) : m_writer(writer), m_plan(plan) { }

    void sample(WireSample sample) override
    {
        if (sample.a && sample.a->x) {
            // The key is request number r, status, failure kind and check. emplace reports false
            // for a key seen before, and the sample then goes out without its error sample, which
            // keeps repeated failures from sending the same headers and body again.
            const auto& x = *sample.a->x;
            if (!m_sampled.emplace(sample.r, sample.a->s, x.k, x.c).second)
                sample.a->e.reset();
        }
        m_writer.write(CrewSays {std::make_unique<WireSample>(std::move(sample))});
    }
    Clock::time_point tick_due() const override { return m_next_telemetry; }
    void tick(std::uint64_t peak, double, std::uint64_t dropped) override { telemetry(peak, dropped); }
    // Telemetry flushes as well and so restarts this interval; a flush here happens only when 20
    // ms have passed since the last one.
    void round() override
    {
        if (Clock::now() - m_writer.last_flush() >= flush_every)
            m_writer.flush();
    }
    void finish(std::uint64_t peak, double, std::uint64_t dropped) override
    {
        // The last telemetry has to precede the end line: the relay sets the crew's users to zero
        // on the end, and a later T line would bring them back.
        telemetry(peak, dropped);
        // "done" stands only if the control holds no outcome; a recorded one replaces both reason
        // and message.
        CrewEnd end {"done", std::nullopt};
        if (auto outcome = m_plan.control.outcome())
            std::tie(end.reason, end.message) = *outcome;
        m_writer.write(CrewSays {std::move(end)});
        m_writer.flush();
    }

private:
    void telemetry(std::uint64_t users, std::uint64_t dropped)
    {
        m_writer.write(CrewSays {CrewTelemetry {
            users, dropped, std::chrono::duration<double>(process_cpu_time()).count(), resident_bytes()}});
        // The next line is due 100 ms from now, not from the previous due time, so a late tick
        // delays the following ones and does not bunch them.
        m_next_telemetry = Clock::now() + telemetry_every;
        m_writer.flush();
    }

    CrewLineWriter& m_writer;
    const ShardPlan& m_plan;
    Clock::time_point m_next_telemetry = Clock::now();
    std::set<std::tuple<std::uint64_t, std::uint32_t, std::string, std::optional<std::uint64_t>>> m_sampled;
};

int fail_start(CrewLineWriter& writer, std::string message)
{
    writer.write(CrewSays {CrewEnd {"failed", std::move(message)}});
    writer.flush();
    return 1;
}

// The shard of the job line, or the message of a failed start.
Result<SharedShardPlan, std::string> prepare_shard(FdLines& input)
{
    auto line = input.next();
    if (!line || !is_valid_utf8(*line))
        return std::string("A crew of the load test got no job");
    auto job = read_crew_job(*line);
    if (job.is_error())
        return "A crew of the load test cannot read its job: " + job.error();
    CrewJob& crew = job.value();
    // TRY returns the validation error as this function's own result, so no shard is built from a
    // plan that was refused.
    auto schedule = TRY(validate_load_plan(crew.plan));
    return build_shard_plan(crew.plan, std::move(schedule), std::make_shared<const network::Network>(crew.network),
        std::move(crew.jar), nullptr, crew.trust, Clock::now(),
        ShardPlace {crew.shard.index, crew.shard.count, std::max<std::uint64_t>(crew.max_users, 1)});
}

// Carries the go time over to Clock by its age: with go at 5,000,000,000 ns and the counter at
// 5,250,000,000, the start is 250 ms before now. A go time still ahead counts as age zero, which
// also avoids unsigned wraparound.
Clock::time_point common_start(std::uint64_t go_ns)
{
    std::uint64_t now_ns = performance_counter_ns();
    auto passed = std::chrono::nanoseconds(now_ns > go_ns ? now_ns - go_ns : 0);
    return Clock::now() - passed;
}

// The body of "load-crew-input": "halt" stops, "abort" stops and cancels, the end of
// input stops and cancels.
void read_crew_control(std::shared_ptr<FdLines> input, SharedShardPlan plan)
{
    while (auto line = input->next()) {
        auto text = without_line_end(*line);
        if (text == "halt")
            plan->control.stop("stopped", std::nullopt, false);
        else if (text == "abort")
            plan->control.stop("stopped", std::nullopt, true);
    }
    plan->control.stop("stopped", std::nullopt, true);
}

} // namespace

std::uint64_t performance_counter_ns()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000ull + static_cast<std::uint64_t>(now.tv_nsec);
}

// Surrounding space is trimmed, then digits alone may follow the prefix and optional plus. "go
// +123" gives 123, while "go -1", a bare "go" and a number above the 64-bit range give none.
std::optional<std::uint64_t> read_go_line(std::string_view line)
{
    std::string_view text = trim_unicode_space(line);
    if (!text.starts_with("go "))
        return std::nullopt;
    text.remove_prefix(3);
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc {} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

int run_load_crew()
{
    // With the signal ignored, writing to a closed output fails with an error that CrewLineWriter
    // drops, and the process is not killed in the middle of its run.
    std::signal(SIGPIPE, SIG_IGN);
    CrewLineWriter writer(STDOUT_FILENO);
    auto input = std::make_shared<FdLines>(STDIN_FILENO);
    auto prepared = prepare_shard(*input);
    if (prepared.is_error())
        return fail_start(writer, prepared.release_error());
    SharedShardPlan plan = prepared.release_value();
    writer.write(CrewSays {CrewReady {}});
    writer.flush();
    std::optional<std::uint64_t> go;
    while (!go) {
        auto line = input->next();
        // Input that ends before the go line means the run was never started, so the crew leaves
        // with code 0 and no end line.
        if (!line) {
            writer.flush();
            return 0;
        }
        go = read_go_line(*line);
    }
    // Set before the control thread and the runner exist, so both see the final start.
    plan->start = common_start(*go);
    try {
        // The thread is detached and may still be blocked on input when the run ends, so it holds
        // its own shared references to the input and the plan.
        std::thread([input, plan] {
            pthread_setname_np(pthread_self(), "load-crew-input");
            read_crew_control(input, plan);
        }).detach();
    } catch (const std::system_error&) {
        // The run goes on without control lines.
    }
    ShardRunner runner = new_shard_runner(plan, std::make_unique<CrewShardOutput>(writer, *plan));
    run_shard(runner);
    return 0;
}

} // namespace lk::load
