/*
 * Pages through history entries, loads single records and deletes rows. Both reads build their
 * SELECT from `kEntryColumns` and map it with `read_entry` by position, so the column list and the
 * mapping must change together.
 */
#include "db/history_queries.h"

namespace lk::db {

namespace {

// These ten columns take indexes 0 to 9, and `load_history_record` reads its own from 10 on.
// Adding a column here shifts those as well.
constexpr const char* kEntryColumns = "id, created_at, item_id, name, method, url, status, duration_ms, size, error";

// Maps a row selected with kEntryColumns.
HistoryEntry read_entry(const Statement& row)
{
    return HistoryEntry {
        .id = row.int64(0),
        .created_at = row.int64(1),
        .item_id = row.optional_text(2),
        .name = row.optional_text(3),
        .method = row.text(4),
        .url = row.text(5),
        .status = row.optional_int64(6),
        .duration_ms = row.optional_real(7),
        .size = row.optional_int64(8),
        .error = row.optional_text(9),
    };
}

} // namespace

Result<std::vector<HistoryEntry>> load_history_page(
    Connection& connection, std::int64_t limit, std::optional<std::int64_t> before)
{
    // A NULL `?1` switches the filter off for the first page. With ids 1 to 5 and a limit of 2,
    // that page holds 5 and 4, and passing 4 as `before` gives 3 and 2. Paging by id keeps pages
    // steady when new entries arrive in between.
    auto statement = TRY(Statement::prepare(connection,
        std::string("SELECT ") + kEntryColumns +
            " FROM history WHERE (?1 IS NULL OR id < ?1) ORDER BY id DESC LIMIT ?2"));
    if (before)
        statement.bind(1, *before);
    else
        statement.bind_null(1);
    statement.bind(2, limit);
    std::vector<HistoryEntry> entries;
    while (TRY(statement.step()))
        entries.push_back(read_entry(statement));
    return entries;
}

Result<HistoryRecord> load_history_record(Connection& connection, std::int64_t id)
{
    // Asks only whether a body exists, so a large one is not copied into the record.
    auto statement = TRY(Statement::prepare(connection,
        std::string("SELECT ") + kEntryColumns + ", request, response, body IS NOT NULL FROM history WHERE id = ?1"));
    statement.bind(1, id);
    if (!TRY(statement.step()))
        return AppError::not_found("history entry " + std::to_string(id));
    HistoryRecord record;
    record.entry = read_entry(statement);
    record.request = statement.text(10);
    record.response = statement.optional_text(11);
    record.has_body = statement.int64(12) != 0;
    return record;
}

VoidResult delete_history_entry(Connection& connection, std::int64_t id)
{
    auto statement = TRY(Statement::prepare(connection, "DELETE FROM history WHERE id = ?1"));
    statement.bind(1, id);
    return statement.run();
}

VoidResult clear_history(Connection& connection) { return connection.exec("DELETE FROM history"); }

} // namespace lk::db
