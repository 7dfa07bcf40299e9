#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.h"
#include "support/json.h"
#include "support/json_record.h"
#include "support/result.h"

namespace lk::db {

// Reads and deletes of the `history` table. The caller holds the `Db` lock.

struct HistoryEntry {
    std::int64_t id = 0;
    std::int64_t created_at = 0;
    std::optional<std::string> item_id;
    std::optional<std::string> name;
    std::string method;
    std::string url;
    std::optional<std::int64_t> status;
    std::optional<double> duration_ms;
    std::optional<std::int64_t> size;
    std::optional<std::string> error;
};

// One entry with its stored documents, as kept (texts not read here).
struct HistoryRecord {
    HistoryEntry entry;
    std::string request;
    std::optional<std::string> response;
    bool has_body = false;
};

// Entries with an id below `before` (all when none), newest first, at most `limit`.
Result<std::vector<HistoryEntry>> load_history_page(
    Connection& connection, std::int64_t limit, std::optional<std::int64_t> before);
// One entry; "Not found: history entry {id}" when no row has the id.
Result<HistoryRecord> load_history_record(Connection& connection, std::int64_t id);
VoidResult delete_history_entry(Connection& connection, std::int64_t id);
VoidResult clear_history(Connection& connection);

} // namespace lk::db

namespace lk {

// The listing form: keys id, createdAt, itemId, name, method, url, status,
// durationMs (null when not finite), size, error.
LK_JSON_CODEC(db::HistoryEntry);

} // namespace lk
