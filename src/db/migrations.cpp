#include "db/migrations.h"

namespace lk::db {

// FIXME: the nine migrations.
VoidResult run_migrations(Connection& connection)
{
    return connection.exec("CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                           "CREATE TABLE IF NOT EXISTS environments (id TEXT PRIMARY KEY, name TEXT NOT NULL, "
                           "is_global INTEGER NOT NULL DEFAULT 0, sort INTEGER NOT NULL DEFAULT 0, variables TEXT "
                           "NOT NULL DEFAULT '[]', created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL)");
}

Result<int> read_schema_version(Connection& connection)
{
    auto statement = TRY(Statement::prepare(connection, "PRAGMA user_version"));
    TRY(statement.step());
    return static_cast<int>(statement.int64(0));
}

} // namespace lk::db
