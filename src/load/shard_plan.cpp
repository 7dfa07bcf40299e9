/*
 * Turns a checked load plan into the one ShardPlan that the shard's runner and users read, and
 * clears away CA files left in the temporary folder. build_shard_plan gets the scenarios and the
 * pass limit from the two helpers, compiles the requests, then copies or moves the rest in.
 * TempCaFile and remove_orphan_ca_files work together through the lock on the file: an owner holds
 * it, the cleanup tests for it.
 */
#include "load/shard_plan.h"

#include <algorithm>
#include <cmath>

#include "support/clock.h"

#include <fcntl.h>
#include <sys/file.h>

namespace lk::load {

namespace {

// A plan without scenarios gets one with every request at weight 1, so there is always at least
// one to choose. Otherwise the shares are divided by their sum: 3 and 1 become 0.75 and 0.25.
std::vector<ShardScenario> normalized_scenarios(const LoadPlan& plan)
{
    if (plan.scenarios.empty()) {
        ShardScenario all;
        for (std::uint64_t index = 0; index < plan.requests.size(); ++index)
            all.requests.push_back(index);
        return {all};
    }
    double sum = 0;
    for (const auto& scenario : plan.scenarios)
        sum += scenario.share;
    std::vector<ShardScenario> out;
    for (const auto& scenario : plan.scenarios) {
        ShardScenario shard {scenario.share / sum, scenario.requests};
        std::sort(shard.requests.begin(), shard.requests.end());
        // std::unique drops only neighbouring repeats, so the sort must come first: 4, 1, 4
        // becomes 1, 4.
        shard.requests.erase(std::unique(shard.requests.begin(), shard.requests.end()), shard.requests.end());
        out.push_back(std::move(shard));
    }
    return out;
}

// An explicit count wins over once_per_user; no value means no limit.
std::optional<std::uint32_t> pass_limit(const LoadPlan& plan)
{
    if (plan.passes_per_user)
        return plan.passes_per_user;
    if (plan.once_per_user)
        return 1u;
    return std::nullopt;
}

} // namespace

void remove_orphan_ca_files()
{
    std::error_code error;
    auto folder = std::filesystem::temp_directory_path(error);
    if (error)
        return;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        auto name = entry.path().filename().string();
        if (!name.starts_with("larkspire-load-") || !name.ends_with(".pem"))
            continue;
        // A file made this very minute may not be locked by its run yet.
        std::error_code ignored;
        auto changed = std::filesystem::last_write_time(entry.path(), ignored);
        if (ignored || std::filesystem::file_time_type::clock::now() - changed < std::chrono::minutes(1))
            continue;
        // An owner's shared lock makes this exclusive request fail at once instead of waiting.
        // O_NOFOLLOW keeps a link with a matching name from being opened.
        UniqueFd file(::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (file.valid() && ::flock(file.get(), LOCK_EX | LOCK_NB) == 0)
            std::filesystem::remove(entry.path(), ignored);
    }
}

TempCaFile::~TempCaFile()
{
    // m_held is closed only after this body, so the file goes while its lock is still held.
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}

Result<SharedShardPlan, std::string> build_shard_plan(const LoadPlan& plan, std::vector<LoadPoint> schedule,
    network::NetworkPtr network, std::vector<std::string> jar, std::unique_ptr<TempCaFile> temp_ca_file,
    std::optional<std::string> ca_file, std::chrono::steady_clock::time_point start, ShardPlace place)
{
    auto shard = std::make_shared<ShardPlan>();
    shard->temp_ca_file = std::move(temp_ca_file);
    shard->scenarios = normalized_scenarios(plan);
    for (const auto& request : plan.requests)
        shard->requests.push_back(TRY(compile_request(request)));
    shard->id = plan.id;
    // A negative time would turn into a huge number in the unsigned field, so it becomes 0.
    shard->started_at = static_cast<std::uint64_t>(std::max<std::int64_t>(now_unix_ms(), 0));
    shard->groups = plan.groups;
    shard->pass_limit = pass_limit(plan);
    shard->pacing = std::chrono::milliseconds(plan.pacing_ms);
    shard->think = std::chrono::milliseconds(plan.think_ms);
    shard->target = plan.target;
    shard->meta = plan.meta;
    shard->data = plan.data;
    shard->model = plan.model;
    shard->new_connection = plan.new_connection;
    shard->cookies = plan.cookies;
    shard->stop_on_errors = plan.stop_on_errors;
    for (const auto& [name, value] : plan.variables)
        shard->variables[name] = value;
    shard->schedule = std::move(schedule);
    shard->network = std::move(network);
    shard->jar = std::move(jar);
    shard->ca_file = std::move(ca_file);
    shard->start = start;
    shard->shard_index = place.index;
    shard->shard_count = place.count;
    shard->max_users = place.max_users;
    return shard;
}

std::uint64_t peak_users(const LoadPlan& plan, const std::vector<LoadPoint>& schedule)
{
    if (plan.model == LoadModel::Rate)
        return std::clamp<std::uint64_t>(plan.max_users, 1, 1000);
    double largest = 0;
    for (const auto& point : schedule)
        largest = std::max(largest, point.second);
    // 12.4 gives 13, while users_model rounds it to 12, so the result is never below what is
    // started.
    return static_cast<std::uint64_t>(std::ceil(largest));
}

} // namespace lk::load
