#include "db/database.h"

#include "db/migrations.h"
#include "support/clock.h"

namespace lk::db {

std::shared_ptr<Db> Db::wrap(Connection connection) { return std::shared_ptr<Db>(new Db(std::move(connection))); }

Result<Db::Guard> Db::lock()
{
    auto access = m_connection.lock();
    if (!access)
        return AppError::poisoned_lock();
    return Guard(std::move(*access));
}

VoidResult Db::replace_connection(Connection connection)
{
    auto guard = TRY(lock());
    // Assigned under the lock, so no holder is using the old connection, and existing handles go
    // on to the new one.
    guard.connection() = std::move(connection);
    return {};
}

void Db::poison() { m_connection.poison(); }

Result<DbHandle> open_database(const std::string& path)
{
    auto connection = TRY(Connection::open(path));
    return init_database(std::move(connection));
}

Result<DbHandle> init_database(Connection connection)
{
    // Before anything writes to it: switching to WAL already rewrites the header.
    TRY(refuse_unknown_database(connection));
    TRY(connection.exec("PRAGMA journal_mode = WAL"));
    // A log grown by a big write is cut back to this when it starts anew.
    TRY(connection.exec("PRAGMA journal_size_limit = " + std::to_string(wal_size_limit)));
    TRY(connection.exec("PRAGMA synchronous = NORMAL"));
    // SQLite keeps this setting per connection and not in the file, so it has to be set on every
    // opening.
    TRY(connection.exec("PRAGMA foreign_keys = ON"));
    TRY(run_migrations(connection));
    // After the migrations, since the insert needs the `environments` table.
    TRY(ensure_globals_environment(connection));
    return Db::wrap(std::move(connection));
}

VoidResult shrink_wal(Connection& connection) { return connection.exec("PRAGMA wal_checkpoint(TRUNCATE)"); }

VoidResult ensure_globals_environment(Connection& connection)
{
    // Check and insert are one statement. A global row under any id or name prevents the insert.
    auto statement = TRY(Statement::prepare(connection,
        "INSERT INTO environments (id, name, is_global, sort, variables, created_at, updated_at) "
        "SELECT 'globals', 'Globals', 1, -1, '[]', ?1, ?1 "
        "WHERE NOT EXISTS (SELECT 1 FROM environments WHERE is_global = 1)"));
    statement.bind(1, now_unix_ms());
    return statement.run();
}

} // namespace lk::db
