#include "db/environment_store.h"

#include "db/item_store.h"
#include "documents/document_writer.h"
#include "documents/stored_document.h"
#include "support/clock.h"
#include "support/uuid.h"

namespace lk::db {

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

void write_environment(const Environment& environment, std::string& out)
{
    documents::ObjectWriter object(out);
    object.text("id", environment.id);
    object.text("name", environment.name);
    object.boolean("isGlobal", environment.is_global);
    object.key("sort") += std::to_string(environment.sort);
    documents::write_variables(environment.variables, object.key("variables"));
}

Result<Environment> load_environment(Connection& connection, std::string_view id)
{
    auto statement = TRY(Statement::prepare(connection,
        "SELECT id, name, is_global, sort, variables FROM environments WHERE id = ?1"));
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
        auto stored = TRY(Statement::prepare(connection, "SELECT variables FROM environments WHERE id = ?1"));
        stored.bind(1, id);
        TRY(stored.step());
        auto failure = documents::load_variables(stored.text(0)).failure;
        return AppError::msg("The stored variables of environment " + std::string(id) + " cannot be read (" +
                             (failure ? failure->display() : std::string()) +
                             "); they were left unchanged so that nothing of them is lost");
    }
    auto statement = TRY(Statement::prepare(connection,
        "UPDATE environments SET name = ?2, variables = ?3, updated_at = ?4 WHERE id = ?1"));
    statement.bind(1, id).bind(2, name).bind(3, documents::write_variables(variables)).bind(4, now_unix_ms());
    TRY(statement.run());
    if (connection.changes() == 0)
        return AppError::not_found("environment " + std::string(id));
    return load_environment(connection, id);
}

// A new environment (not global) after every other one, as stored.
Result<Environment> insert_environment(Connection& connection, std::string_view name,
    const std::vector<documents::Variable>& variables)
{
    std::string id = new_uuid_v4();
    std::int64_t sort = 0;
    {
        auto next = TRY(Statement::prepare(connection, "SELECT COALESCE(MAX(sort), -1) + 1 FROM environments"));
        TRY(next.step());
        sort = next.int64(0);
    }
    auto insert = TRY(Statement::prepare(connection,
        "INSERT INTO environments (id, name, is_global, sort, variables, postman_raw, created_at, updated_at) "
        "VALUES (?1, ?2, 0, ?3, ?4, NULL, ?5, ?5)"));
    insert.bind(1, id).bind(2, name).bind(3, sort).bind(4, documents::write_variables(variables));
    insert.bind(5, now_unix_ms());
    TRY(insert.run());
    return load_environment(connection, id);
}

VoidResult delete_environment(Connection& connection, std::string_view id)
{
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
    if (auto failure = documents::load_variables(stored.text(0)).failure)
        return unreadable_document("environment", id, *failure);
    auto statement = TRY(Statement::prepare(connection,
        "UPDATE environments SET variables = ?2, updated_at = ?3 WHERE id = ?1"));
    statement.bind(1, id).bind(2, documents::write_variables(variables)).bind(3, updated_at);
    TRY(statement.run());
    if (connection.changes() == 0)
        return AppError::not_found("environment " + std::string(id));
    return {};
}

} // namespace lk::db
