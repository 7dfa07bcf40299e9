#pragma once

// The runnable plan of one shard: the requests compiled once, the scenarios normalised,
// the plan's values in the form the users read, the shard's place among the shards, and
// the run's shared state. Built once, then shared by every thread of the shard.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "http/proxy_resolution.h"
#include "load/compiled_request.h"
#include "load/load_plan.h"
#include "load/run_control.h"
#include "network/network_settings.h"
#include "support/result.h"
#include "support/unique_fd.h"

namespace lk::load {

struct ShardScenario {
    double weight = 1;
    std::vector<std::uint64_t> requests; // ascending, no repeats
};

// An owned temporary file, removed when released (a file already gone is fine). While
// owned it is held open under a shared lock, which tells a running run's file from one
// a crashed program left behind.
class TempCaFile {
public:
    explicit TempCaFile(std::filesystem::path path, UniqueFd held = {})
        : m_path(std::move(path)), m_held(std::move(held))
    {
    }
    TempCaFile(const TempCaFile&) = delete;
    TempCaFile& operator=(const TempCaFile&) = delete;
    ~TempCaFile();
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    UniqueFd m_held;
};

// Removes the run CA files of the temporary folder that no running program holds.
void remove_orphan_ca_files();

// One arrival of the "rate" model: when it is due and the scenario it runs.
struct Arrival {
    std::chrono::steady_clock::time_point due;
    std::size_t scenario = 0;
};

struct ArrivalQueue {
    std::mutex lock;
    std::deque<Arrival> queue; // under the lock
    std::uint64_t waiting = 0; // under the lock
    bool closed = false; // under the lock
    std::atomic<std::uint64_t> starting {0};
    std::atomic<std::uint64_t> busy {0};
};

struct ShardPlan {
    std::optional<double> stop_on_errors;
    std::string id;
    std::vector<CompiledRequest> requests;
    std::vector<GroupSpec> groups;
    std::vector<ShardScenario> scenarios;
    std::vector<LoadPoint> schedule;
    std::vector<std::string> jar;
    std::optional<Target> target;
    std::optional<LoadData> data;
    std::unique_ptr<TempCaFile> temp_ca_file;
    std::optional<std::string> ca_file;
    Json meta;
    std::optional<std::uint32_t> pass_limit;
    std::chrono::milliseconds pacing {0};
    std::chrono::milliseconds think {0};
    std::chrono::steady_clock::time_point start;
    network::NetworkPtr network;
    std::map<std::string, std::string> variables;
    std::uint64_t started_at = 0;
    std::uint64_t max_users = 1;
    std::uint64_t shard_index = 0;
    std::uint64_t shard_count = 1;
    LoadModel model = LoadModel::Users;
    bool new_connection = false;
    bool cookies = false;

    // The run's shared state.
    RunControl control;
    std::atomic<bool> data_exhausted {false};
    std::atomic<std::uint64_t> queue_row {0};
    ArrivalQueue arrivals;
    std::atomic<bool> finished {false};
    // Users whose handle or cookie jar could not be set up, and those that could.
    std::atomic<std::uint64_t> unprepared_users {0};
    std::atomic<std::uint64_t> prepared_users {0};
    // The proxy choices of the shard's transfers (thread-safe).
    mutable http::ProxyCache proxies;
};

using SharedShardPlan = std::shared_ptr<ShardPlan>;

struct ShardPlace {
    std::uint64_t index = 0;
    std::uint64_t count = 1;
    std::uint64_t max_users = 1;
};

// The plan must have passed validation. The first request that does not compile ends
// the build with its text, and the temporary CA file is removed with everything else.
Result<SharedShardPlan, std::string> build_shard_plan(const LoadPlan& plan, std::vector<LoadPoint> schedule,
    network::NetworkPtr network, std::vector<std::string> jar, std::unique_ptr<TempCaFile> temp_ca_file,
    std::optional<std::string> ca_file, std::chrono::steady_clock::time_point start, ShardPlace place);

// The most users a run has at once: the largest point rounded up ("users"), or
// maxUsers held to 1..1000 ("rate").
std::uint64_t peak_users(const LoadPlan& plan, const std::vector<LoadPoint>& schedule);

} // namespace lk::load
