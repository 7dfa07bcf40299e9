/*
 * Reads, writes and removes single text values by key, each with one prepared statement on the
 * caller's connection.
 */
#include "db/kv.h"

namespace lk::db {

Result<std::optional<std::string>> read_kv(Connection& connection, std::string_view key)
{
    auto statement = TRY(Statement::prepare(connection, "SELECT value FROM kv WHERE key = ?1"));
    statement.bind(1, key);
    // No row gives an empty optional, which keeps a missing key apart from a key stored with empty
    // text.
    if (!TRY(statement.step()))
        return std::optional<std::string>();
    return std::optional<std::string>(statement.text(0));
}

VoidResult write_kv(Connection& connection, std::string_view key, std::string_view value)
{
    // The conflict clause makes one statement serve new and existing keys.
    auto statement = TRY(Statement::prepare(connection,
        "INSERT INTO kv (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
    statement.bind(1, key).bind(2, value);
    return statement.run();
}

VoidResult delete_kv(Connection& connection, std::string_view key)
{
    auto statement = TRY(Statement::prepare(connection, "DELETE FROM kv WHERE key = ?1"));
    statement.bind(1, key);
    return statement.run();
}

} // namespace lk::db
