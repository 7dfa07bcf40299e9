#pragma once

// The stored load runs: one row per finished run of a target (a collection, or one of
// its folders), the 30 newest of each target kept.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.h"
#include "support/json.h"
#include "support/result.h"

namespace lk::db {

struct LoadRunRow {
    std::string id;
    std::string collection_id;
    std::optional<std::string> folder_id;
    std::int64_t started_at = 0;
    std::int64_t finished_at = 0;
    std::string meta; // compact JSON text
    std::string result; // compact JSON text
    std::string points;
    std::string seconds;
};

enum class LoadRunBlob { Points, Seconds };

constexpr std::int64_t kept_runs_per_target = 30;

// Inserts or replaces the row, then drops the target's runs beyond the newest 30.
VoidResult store_load_run(Connection& connection, const LoadRunRow& row);
// The listed rows of a target, newest first; `meta` and `result` null when not JSON.
Result<Json> query_load_runs(
    Connection& connection, const std::string& collection_id, const std::optional<std::string>& folder_id);
Result<std::string> read_load_run_blob(Connection& connection, const std::string& id, LoadRunBlob which);
VoidResult delete_load_run(Connection& connection, const std::string& id);
VoidResult clear_load_runs(
    Connection& connection, const std::string& collection_id, const std::optional<std::string>& folder_id);

} // namespace lk::db
