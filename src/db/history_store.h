#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/sqlite.h"
#include "support/result.h"

namespace lk::db {

// The newest rows the history keeps after each insert.
inline constexpr int history_keep_rows = 1000;

// One history row as a send writes it.
struct NewHistoryRow {
    std::int64_t created_at = 0;
    std::optional<std::string> item_id;
    std::optional<std::string> name;
    std::string method;
    std::string url;
    std::optional<std::int64_t> status;
    std::optional<double> duration_ms;
    std::optional<std::int64_t> size;
    std::optional<std::string> error;
    std::string request;
    std::optional<std::string> response;
    // NULL when absent; an empty value is stored as an empty blob.
    std::optional<std::string_view> body;
};

// The caller holds the `Db` lock. Inserts the row, then keeps the newest rows;
// a failed trim fails the insert (the row stays). Answers the new row's id.
Result<std::int64_t> insert_history(Connection& connection, const NewHistoryRow& row);

// The body of a history row; none for no row or a NULL body. The caller holds the lock.
Result<std::optional<std::string>> load_history_body(Connection& connection, std::int64_t id);

} // namespace lk::db
