/*
 * Reads and writes environment rows, converting the variables column between its stored text and a
 * list of variables. Both updates first parse the stored text and refuse to replace one that does
 * not read, since the new list would destroy what is left of it. The check and the write are
 * separate statements, so the lock held by the caller must span both.
 */
#include "db/environment_store.h"

#include "db/item_store.h"
#include "db/ordered_insert.h"
#include "documents/stored_document.h"
#include "support/clock.h"

namespace lk::db {

// Columns are taken by position, so a SELECT feeding this must keep their order. Unreadable
// variables do not fail the load: the other fields are still filled and `variables_readable` turns
// false, which `update_environment` depends on.
Environment environment_from_row(const Statement& row)
{
    auto variables = documents::load_variables(row.text(4));
    return Environment {
        .id = row.text(0),
        .name = row.text(1),
        .is_global = row.int64(2) != 0,
        .sort = row.int64(3),
        .variables = std::move(variables.value),
        .variables_readable = variables.readable(),
    };
}

Result<Environment> load_environment(Connection& connection, std::string_view id)
{
    auto statement = TRY(
        Statement::prepare(connection, "SELECT id, name, is_global, sort, variables FROM environments WHERE id = ?1"));
    statement.bind(1, id);
    if (!TRY(statement.step()))
        return AppError::not_found("environment " + std::string(id));
    return environment_from_row(statement);
}

Result<Environment> update_environment(Connection& connection, std::string_view id, std::string_view name,
    const std::vector<documents::Variable>& variables)
{
    auto current = TRY(load_environment(connection, id));
    if (!current.variables_readable) {
        // `Environment` carries only the flag and not the reason, so the text is read and parsed
        // again to put the failure in the message.
        auto stored = TRY(Statement::prepare(connection, "SELECT variables FROM environments WHERE id = ?1"));
        stored.bind(1, id);
        TRY(stored.step());
        auto failure = documents::load_variables(stored.text(0)).failure;
        return AppError::msg("The stored variables of environment " + std::string(id) + " cannot be read (" +
            (failure ? failure->display() : std::string()) +
            "); they were left unchanged so that nothing of them is lost");
    }
    auto statement = TRY(Statement::prepare(
        connection, "UPDATE environments SET name = ?2, variables = ?3, updated_at = ?4 WHERE id = ?1"));
    statement.bind(1, id).bind(2, name).bind(3, documents::write_variables(variables)).bind(4, now_unix_ms());
    TRY(statement.run());
    // SQLite counts the rows an UPDATE matches, even when the values stay the same, so 0 means
    // that the id is gone and not that nothing was edited.
    if (connection.changes() == 0)
        return AppError::not_found("environment " + std::string(id));
    return load_environment(connection, id);
}

// A new environment (not global) after every other one, as stored.
Result<Environment> insert_environment(
    Connection& connection, std::string_view name, const std::vector<documents::Variable>& variables)
{
    auto id = TRY(
        insert_after_last(connection, OrderedTable::Environments, name, documents::write_variables(variables)));
    // Reading the row back supplies `sort` and `is_global`, which are not known here.
    return load_environment(connection, id);
}

VoidResult delete_environment(Connection& connection, std::string_view id)
{
    // The condition protects the global environment. Its id, like an unknown one, matches no row,
    // and the call still succeeds.
    auto statement = TRY(Statement::prepare(connection, "DELETE FROM environments WHERE id = ?1 AND is_global = 0"));
    statement.bind(1, id);
    return statement.run();
}

VoidResult update_environment_variables(Connection& connection, std::string_view id,
    const std::vector<documents::Variable>& variables, std::int64_t updated_at)
{
    auto stored = TRY(Statement::prepare(connection, "SELECT variables FROM environments WHERE id = ?1"));
    stored.bind(1, id);
    if (!TRY(stored.step()))
        return AppError::not_found("environment " + std::string(id));
    // The parsed list is thrown away, as only the failure matters here.
    if (auto failure = documents::load_variables(stored.text(0)).failure)
        return unreadable_document("environment", id, *failure);
    // The name is left alone, and the time comes from the caller, unlike in `update_environment`,
    // which takes the current time.
    auto statement = TRY(
        Statement::prepare(connection, "UPDATE environments SET variables = ?2, updated_at = ?3 WHERE id = ?1"));
    statement.bind(1, id).bind(2, documents::write_variables(variables)).bind(3, updated_at);
    TRY(statement.run());
    if (connection.changes() == 0)
        return AppError::not_found("environment " + std::string(id));
    return {};
}

} // namespace lk::db
