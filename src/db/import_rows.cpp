/*
 * Adds collections and environments as new rows and looks up existing ones by Postman id, by name
 * or by last update. Both inserts take a sort from next_sort, run one INSERT and read the row back
 * by its new id, so the caller gets what the database holds. The searches bind a statement and
 * hand it to id_names or ids, which step it to the end. Nothing here begins a transaction: the
 * sort that is read and the insert that uses it stay together only through the caller's lock and
 * transaction.
 */
#include "db/import_rows.h"

#include "db/item_store.h"
#include "support/clock.h"
#include "support/uuid.h"

namespace lk::db {

// MAX over an empty table is NULL, which COALESCE turns into -1, so the first row gets 0; with a
// largest sort of 4 the answer is 5. The table name is joined into the SQL because SQLite cannot
// bind a name as a parameter, so pass only fixed names, as both callers do.
static Result<std::int64_t> next_sort(Connection& connection, std::string_view table)
{
    auto statement = TRY(
        Statement::prepare(connection, "SELECT COALESCE(MAX(sort), -1) + 1 FROM " + std::string(table)));
    // An aggregate without GROUP BY gives one row even for an empty table, so only a failure of
    // the step matters.
    TRY(statement.step());
    return statement.int64(0);
}

Result<CollectionRow> insert_collection(Connection& connection, std::string_view name,
    const documents::CollectionData& data, const std::optional<std::string>& postman_id,
    const std::optional<std::string>& raw)
{
    auto id = new_uuid_v4();
    auto now = now_unix_ms();
    auto sort = TRY(next_sort(connection, "collections"));
    auto statement = TRY(Statement::prepare(connection,
        "INSERT INTO collections (id, name, sort, data, postman_id, postman_raw, created_at, updated_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)"));
    statement.bind(1, id).bind(2, name).bind(3, sort).bind(4, documents::write_collection_data(data));
    statement.bind(5, postman_id).bind(6, raw).bind(7, now);
    TRY(statement.run());
    return load_collection(connection, id);
}

Result<Environment> insert_environment(Connection& connection, std::string_view name,
    const std::vector<documents::Variable>& variables, const std::optional<std::string>& raw)
{
    auto id = new_uuid_v4();
    auto now = now_unix_ms();
    auto sort = TRY(next_sort(connection, "environments"));
    // is_global is fixed at 0, so this insert cannot add a second globals row; ?6 fills both
    // times, so they start equal.
    auto statement = TRY(Statement::prepare(connection,
        "INSERT INTO environments (id, name, is_global, sort, variables, postman_raw, created_at, updated_at) "
        "VALUES (?1, ?2, 0, ?3, ?4, ?5, ?6, ?6)"));
    statement.bind(1, id).bind(2, name).bind(3, sort).bind(4, documents::write_variables(variables));
    statement.bind(5, raw).bind(6, now);
    TRY(statement.run());
    return load_environment(connection, id);
}

// Expects a statement that is already bound, with the id in column 0 and the name in column 1. No
// match gives an empty list; a failing step drops the rows gathered so far and returns the error.
static Result<std::vector<IdName>> id_names(Statement& statement)
{
    std::vector<IdName> out;
    while (TRY(statement.step()))
        out.emplace_back(statement.text(0), statement.text(1));
    return out;
}

static Result<std::vector<std::string>> ids(Statement& statement)
{
    std::vector<std::string> out;
    while (TRY(statement.step()))
        out.push_back(statement.text(0));
    return out;
}

Result<std::vector<IdName>> collections_with_postman_id(Connection& connection, std::string_view postman_id)
{
    auto statement = TRY(Statement::prepare(
        connection, "SELECT id, name FROM collections WHERE postman_id = ?1 ORDER BY updated_at DESC"));
    statement.bind(1, postman_id);
    return id_names(statement);
}

Result<std::vector<IdName>> collections_by_update(Connection& connection)
{
    auto statement = TRY(Statement::prepare(connection, "SELECT id, name FROM collections ORDER BY updated_at DESC"));
    return id_names(statement);
}

Result<std::vector<std::string>> environments_with_postman_id(Connection& connection, std::string_view postman_id)
{
    // json_extract fails on malformed JSON, hence the json_valid test. The CAST lets a numeric id
    // match the bound text: an id of 12 is compared as '12'.
    auto statement = TRY(Statement::prepare(connection,
        "SELECT id FROM environments "
        "WHERE is_global = 0 AND postman_raw IS NOT NULL AND json_valid(postman_raw) "
        "AND CAST(json_extract(postman_raw, '$.id') AS TEXT) = ?1 "
        "ORDER BY updated_at DESC"));
    statement.bind(1, postman_id);
    return ids(statement);
}

Result<std::vector<std::string>> environments_named(Connection& connection, std::string_view name)
{
    auto statement = TRY(Statement::prepare(
        connection, "SELECT id FROM environments WHERE is_global = 0 AND name = ?1 ORDER BY updated_at DESC"));
    statement.bind(1, name);
    return ids(statement);
}

Result<Environment> load_global_environment(Connection& connection)
{
    auto statement = TRY(Statement::prepare(
        connection, "SELECT id, name, is_global, sort, variables FROM environments WHERE is_global = 1 LIMIT 1"));
    if (!TRY(statement.step()))
        return AppError::not_found("environment globals");
    return environment_from_row(statement);
}

} // namespace lk::db
