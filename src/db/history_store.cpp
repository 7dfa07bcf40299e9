/*
 * Adds history rows while holding the table to its newest `history_keep_rows`, and reads back
 * stored bodies.
 */
#include "db/history_store.h"

#include <span>

namespace lk::db {

Result<std::int64_t> insert_history(Connection& connection, const NewHistoryRow& row)
{
    auto insert = TRY(Statement::prepare(connection,
        "INSERT INTO history (created_at, item_id, name, method, url, status, duration_ms, size, error, request, "
        "response, body) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"));
    insert.bind(1, row.created_at).bind(2, row.item_id).bind(3, row.name).bind(4, row.method).bind(5, row.url);
    insert.bind(6, row.status).bind(7, row.duration_ms).bind(8, row.size).bind(9, row.error);
    insert.bind(10, row.request).bind(11, row.response);
    if (row.body)
        insert.bind_blob(12, std::span(reinterpret_cast<const std::uint8_t*>(row.body->data()), row.body->size()));
    else
        insert.bind_null(12);
    TRY(insert.run());
    // Taken right after the insert, before another statement runs on the connection.
    std::int64_t id = connection.last_insert_rowid();

    // The subquery skips the newest rows to be kept and gives the id of the next one. Keeping 3 of
    // ids 1 to 5 finds id 2, so 1 and 2 go. With 3 rows or fewer it is NULL, the comparison is not
    // true, and nothing is deleted.
    auto trim = TRY(Statement::prepare(
        connection, "DELETE FROM history WHERE id <= (SELECT id FROM history ORDER BY id DESC LIMIT 1 OFFSET ?1)"));
    trim.bind(1, history_keep_rows);
    TRY(trim.run());
    return id;
}

Result<std::optional<std::string>> load_history_body(Connection& connection, std::int64_t id)
{
    auto select = TRY(Statement::prepare(connection, "SELECT body FROM history WHERE id = ?1"));
    select.bind(1, id);
    // An unknown id and a row without a body both give an empty optional, so callers cannot tell
    // them apart here.
    if (!TRY(select.step()) || select.is_null(0))
        return std::optional<std::string>();
    auto blob = select.blob(0);
    return std::optional<std::string>(std::string(blob.begin(), blob.end()));
}

} // namespace lk::db
