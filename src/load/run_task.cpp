/*
 * Checks a load plan, writes the CA bundle to a temporary file and starts the run on a detached
 * thread. The peak user count chooses the path: a small run gets a ShardRunner in this process, a
 * larger one gets crews that are launched first and then fed by a relay thread. On both paths
 * RunStats turns samples into ticks, an end and a stored row, which reach the caller through
 * RunCallbacks. The callbacks therefore run on the detached thread after the caller has its
 * SharedShardPlan, and an error before that thread starts comes back as text.
 */
#include "load/run_task.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "http/curl_lines.h"
#include "load/crew_launcher.h"
#include "load/crew_process.h"
#include "load/crew_relay.h"
#include "load/in_process_output.h"
#include "load/plan_validation.h"
#include "load/run_stats.h"
#include "load/shard_runner.h"
#include "support/unique_fd.h"
#include "support/utf8.h"
#include "support/uuid.h"

namespace lk::load {

namespace {

std::string system_text(int error) { return std::strerror(error); }

// Empty when the plan has cookies switched off, whatever the jar holds.
std::vector<std::string> cookie_lines(const LoadPlan& plan, const std::vector<db::Cookie>& jar)
{
    std::vector<std::string> lines;
    if (plan.cookies)
        for (const auto& cookie : jar)
            lines.push_back(http::netscape_cookie_line(cookie));
    return lines;
}

db::LoadRunRow row_of(RunRecord record)
{
    // The initialisers are positional, so their order must follow the fields of LoadRunRow.
    return db::LoadRunRow {std::move(record.id), std::move(record.collection_id), std::move(record.folder_id),
        record.started_at, record.finished_at, write_json(record.meta), std::move(record.result),
        std::move(record.points), std::move(record.seconds)};
}

RunSinks sinks_of(RunCallbacks callbacks)
{
    // Each sink holds the same callbacks, which live until the last sink is gone.
    auto shared = std::make_shared<RunCallbacks>(std::move(callbacks));
    RunSinks sinks;
    sinks.tick = [shared](TickRecord tick) { shared->progress(false, tick_json(tick)); };
    sinks.end = [shared](EndRecord end) { shared->progress(true, end_json(end)); };
    // A missing store must leave the sink empty, since RunStats takes an empty sink as "do not
    // store". A wrapper around it would look callable and throw when called.
    if (shared->store)
        sinks.store = [shared](RunRecord record) { return shared->store(row_of(std::move(record))); };
    return sinks;
}

// Starts the conductor thread; the system's text when it cannot start.
std::optional<std::string> start_conductor(ShardRunner runner)
{
    // The thread is detached, so it shares ownership of the runner, which must outlive this
    // function.
    auto owned = std::make_shared<ShardRunner>(std::move(runner));
    try {
        std::thread([owned] {
            pthread_setname_np(pthread_self(), "load-conductor");
            run_shard(*owned);
        }).detach();
    } catch (const std::system_error& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

struct RunStatsSetup {
    std::optional<double> apdex;
    RunCallbacks callbacks;
};

// A run of more than 100 users: its crews started and ready, the go line, the relay.
Result<SharedShardPlan, std::string> run_over_crews(const LoadPlan& plan, std::vector<LoadPoint> schedule,
    network::NetworkPtr network, std::vector<std::string> lines, std::unique_ptr<TempCaFile> ca_file,
    std::optional<std::string> ca_path, std::uint64_t peak, RunStatsSetup setup)
{
    // This shard gets no cookie lines, because the crews receive them at launch. ca_path is
    // copied, not moved, as the launch below still needs it.
    auto shard = TRY(build_shard_plan(plan, std::move(schedule), network, {}, std::move(ca_file), ca_path,
        std::chrono::steady_clock::now(), ShardPlace {0, 1, peak}));
    auto crews = TRY(launch_crews(CrewLaunch {plan, *network, lines, ca_path, crew_count(peak), peak, {}}));
    // Restarts the clock once the crews are ready. If launching took 2 s, the run would otherwise
    // begin with 2 s already elapsed.
    shard->start = std::chrono::steady_clock::now();
    // Built once before the loop, so each crew gets the same counter reading.
    std::string go = "go " + std::to_string(performance_counter_ns()) + "\n";
    for (auto& crew : crews.crews)
        crew->write_input(go);
    // Taken out first, because the next line moves the callbacks away.
    auto secrets = std::move(setup.callbacks.secrets);
    auto stats = std::make_unique<RunStats>(shard, setup.apdex, sinks_of(std::move(setup.callbacks)));
    stats->set_secrets(std::move(secrets));
    auto state = std::make_shared<std::tuple<CrewSet, std::unique_ptr<RunStats>>>(std::move(crews), std::move(stats));
    try {
        std::thread([state, shard] {
            pthread_setname_np(pthread_self(), "load-relay");
            drive_load_run(std::move(std::get<0>(*state)), std::move(std::get<1>(*state)), shard);
        }).detach();
    } catch (const std::system_error& error) {
        return "Cannot start the load test: " + std::string(error.what());
    }
    return shard;
}

} // namespace

Result<std::unique_ptr<TempCaFile>, std::string> write_run_ca_file(const std::string& bundle)
{
    std::error_code error;
    auto folder = std::filesystem::temp_directory_path(error);
    if (error)
        return "Cannot write the CA certificates for the run: " + error.message();
    auto path = folder / ("larkspire-load-" + new_uuid_v4() + ".pem");
    UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!file.valid())
        return "Cannot write the CA certificates for the run: " + system_text(errno);
    ::flock(file.get(), LOCK_SH);
    // The duplicate shares the open file description, so the shared lock stays held after `file`
    // closes on return.
    int held = ::fcntl(file.get(), F_DUPFD_CLOEXEC, 0);
    // Owned before the first write, so an error return below also removes the partial file.
    auto owner = std::make_unique<TempCaFile>(path, UniqueFd(held));
    std::size_t written = 0;
    while (written < bundle.size()) {
        // A write may be short: if 4096 of 10000 bytes go out, the next call starts at 4096 with
        // 5904 left.
        ssize_t wrote = ::write(file.get(), bundle.data() + written, bundle.size() - written);
        if (wrote < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, or the loop could spin without progress.
        if (wrote <= 0)
            return "Cannot write the CA certificates for the run: " + system_text(errno);
        written += static_cast<std::size_t>(wrote);
    }
    return owner;
}

Result<SharedShardPlan, std::string> run_load_test(LoadPlan plan, network::NetworkPtr network,
    std::vector<db::Cookie> jar, RunCallbacks callbacks, http::CaBundleCache& ca_bundles)
{
    // Validation comes first, so a rejected plan leaves no file and starts no crew.
    auto schedule = TRY(validate_load_plan(plan));
    auto bundle = ca_bundles.bundle(trim_unicode_space(network->ca_file));
    if (bundle.is_error())
        return std::move(bundle.error().message);
    std::unique_ptr<TempCaFile> ca_file;
    std::optional<std::string> ca_path;
    // An empty bundle writes no file and leaves ca_path unset.
    if (!bundle.value()->empty()) {
        ca_file = TRY(write_run_ca_file(*bundle.value()));
        ca_path = ca_file->path().string();
    }
    std::uint64_t peak = peak_users(plan, schedule);
    // Zero or a negative threshold means no apdex: 500 is kept, 0 becomes nullopt.
    std::optional<double> apdex = plan.apdex_ms && *plan.apdex_ms > 0 ? plan.apdex_ms : std::nullopt;
    auto lines = cookie_lines(plan, jar);
    // The limit is inclusive: a peak of 100 stays in this process, 101 goes to crews.
    if (peak > in_process_users)
        return run_over_crews(plan, std::move(schedule), std::move(network), std::move(lines), std::move(ca_file),
            std::move(ca_path), peak, RunStatsSetup {apdex, std::move(callbacks)});
    auto shard = TRY(build_shard_plan(plan, std::move(schedule), std::move(network), std::move(lines),
        std::move(ca_file), std::move(ca_path), std::chrono::steady_clock::now(), ShardPlace {0, 1, peak}));
    auto secrets = std::move(callbacks.secrets);
    auto stats = std::make_unique<RunStats>(shard, apdex, sinks_of(std::move(callbacks)));
    // Must happen before the runner takes the statistics and its thread starts recording.
    stats->set_secrets(std::move(secrets));
    ShardRunner runner = new_shard_runner(shard, std::make_unique<InProcessOutput>(std::move(stats)));
    if (auto error = start_conductor(std::move(runner)))
        return "Cannot start the load test: " + *error;
    return shard;
}

} // namespace lk::load
