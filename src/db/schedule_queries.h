#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "support/json.h"
#include "support/result.h"

namespace lk::db {

// The `schedules` and `runs` tables. Documents are the page's, kept as compact
// JSON text; a stored text that does not read comes back as null. The caller
// holds the `Db` lock.

struct ScheduleRecord {
    std::string id;
    std::string collection_id;
    std::optional<std::string> folder_id;
    Json data;
    std::int64_t created_at = 0;
};

struct RunRecord {
    std::string id;
    std::string schedule_id;
    std::int64_t started_at = 0;
    Json summary;
};

// A schedule keeps its newest runs only.
inline constexpr std::int64_t kRunsKeptPerSchedule = 100;

// Every schedule, oldest first (created_at, then id).
Result<std::vector<ScheduleRecord>> load_schedules(Connection& connection);
// Inserts, or replaces collection, folder and data of an existing id (created_at stays).
VoidResult upsert_schedule(Connection& connection, const ScheduleRecord& schedule);
VoidResult delete_schedule(Connection& connection, std::string_view id);

// Inserts one run, then prunes its schedule to the newest kept runs. Answers
// whether the new run is still stored afterwards.
Result<bool> insert_run(Connection& connection, const RunRecord& run, const Json& steps);
// The newest `per_schedule` runs of each schedule (all schedules when none),
// merged newest first (started_at, then id).
Result<std::vector<RunRecord>> load_runs(
    Connection& connection, const std::optional<std::string>& schedule_id, std::int64_t per_schedule);
// The steps text of a run; none when no run has the id.
Result<std::optional<std::string>> load_run_steps(Connection& connection, std::string_view id);
VoidResult delete_runs_of_schedule(Connection& connection, std::string_view schedule_id);

} // namespace lk::db
