/*
 * Keeps the history of finished load runs per target, where a target is a collection id with an
 * optional folder id. Storing a run also prunes its target, so the history stays bounded without a
 * separate cleanup. Listing leaves out the two blob columns, which are fetched one at a time by
 * run id.
 */
#include "db/load_run_store.h"

#include <span>

namespace lk::db {

namespace {

// A view, not a copy: the string must outlive the use of the span.
std::span<const std::uint8_t> bytes_of(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

Json parsed_or_null(const std::string& text)
{
    // Text that does not parse becomes null, so one bad row does not fail the whole listing.
    auto parsed = parse_json(text);
    return parsed.ok() ? parsed.release_value() : Json();
}

VoidResult run_to_end(Statement& statement)
{
    while (TRY(statement.step())) {
    }
    return {};
}

} // namespace

VoidResult store_load_run(Connection& connection, const LoadRunRow& row)
{
    // Storing an id again replaces the whole row rather than failing on the primary key.
    auto insert = TRY(Statement::prepare(connection,
        "INSERT OR REPLACE INTO load_runs (id, collection_id, folder_id, started_at, finished_at, meta, result, "
        "points, seconds)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"));
    insert.bind(1, row.id)
        .bind(2, row.collection_id)
        .bind(3, row.folder_id)
        .bind(4, row.started_at)
        .bind(5, row.finished_at)
        .bind(6, row.meta)
        .bind(7, row.result)
        .bind_blob(8, bytes_of(row.points))
        .bind_blob(9, bytes_of(row.seconds));
    TRY(run_to_end(insert));
    // Runs after the insert so that the new run is counted: with 30 stored, the 31st pushes out
    // the one with the oldest start. Equal start times are ordered by id, which makes the choice
    // definite. IS is used because = does not match NULL, the folder_id of a run of the whole
    // collection.
    auto prune = TRY(Statement::prepare(connection,
        "DELETE FROM load_runs WHERE collection_id = ?1 AND folder_id IS ?2 AND id NOT IN "
        "(SELECT id FROM load_runs WHERE collection_id = ?1 AND folder_id IS ?2 ORDER BY started_at DESC, id DESC "
        "LIMIT ?3)"));
    prune.bind(1, row.collection_id).bind(2, row.folder_id).bind(3, kept_runs_per_target);
    return run_to_end(prune);
}

Result<Json> query_load_runs(
    Connection& connection, const std::string& collection_id, const std::optional<std::string>& folder_id)
{
    auto select = TRY(Statement::prepare(connection,
        "SELECT id, collection_id, folder_id, started_at, finished_at, meta, result FROM load_runs\n"
        "WHERE collection_id = ?1 AND folder_id IS ?2 ORDER BY started_at DESC, id DESC"));
    select.bind(1, collection_id).bind(2, folder_id);
    Json rows = Json::array();
    while (TRY(select.step())) {
        Json row = Json::object();
        // The indexes follow the order of the select list above; change both together.
        row["id"] = select.text(0);
        row["collectionId"] = select.text(1);
        auto folder = select.optional_text(2);
        row["folderId"] = folder ? Json(*folder) : Json();
        row["startedAt"] = select.int64(3);
        row["finishedAt"] = select.int64(4);
        row["meta"] = parsed_or_null(select.text(5));
        row["result"] = parsed_or_null(select.text(6));
        rows.push_back(std::move(row));
    }
    return rows;
}

Result<std::string> read_load_run_blob(Connection& connection, const std::string& id, LoadRunBlob which)
{
    // A column name cannot be a bound parameter, so each choice has its own fixed statement.
    auto select = TRY(Statement::prepare(connection,
        which == LoadRunBlob::Points ? "SELECT points FROM load_runs WHERE id = ?1"
                                     : "SELECT seconds FROM load_runs WHERE id = ?1"));
    select.bind(1, id);
    if (!TRY(select.step()))
        return AppError::not_found("load test " + id);
    auto bytes = select.blob(0);
    return std::string(bytes.begin(), bytes.end());
}

VoidResult delete_load_run(Connection& connection, const std::string& id)
{
    // An unknown id deletes nothing and is no error.
    auto statement = TRY(Statement::prepare(connection, "DELETE FROM load_runs WHERE id = ?1"));
    statement.bind(1, id);
    return run_to_end(statement);
}

VoidResult clear_load_runs(
    Connection& connection, const std::string& collection_id, const std::optional<std::string>& folder_id)
{
    // Without a folder id this clears only the runs of the collection itself; those of its folders
    // stay.
    auto statement = TRY(
        Statement::prepare(connection, "DELETE FROM load_runs WHERE collection_id = ?1 AND folder_id IS ?2"));
    statement.bind(1, collection_id).bind(2, folder_id);
    return run_to_end(statement);
}

} // namespace lk::db
