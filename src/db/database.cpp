#include "db/database.h"

#include <exception>

#include "db/migrations.h"
#include "support/clock.h"

namespace lk::db {

Db::Db(Connection connection) : m_connection(std::make_unique<Connection>(std::move(connection))) {}

std::shared_ptr<Db> Db::wrap(Connection connection)
{
    return std::shared_ptr<Db>(new Db(std::move(connection)));
}

Db::Guard::Guard(Db& db) : m_db(&db), m_lock(db.m_mutex), m_exceptions_at_entry(std::uncaught_exceptions()) {}

Db::Guard::Guard(Guard&& other) noexcept
    : m_db(other.m_db), m_lock(std::move(other.m_lock)), m_exceptions_at_entry(other.m_exceptions_at_entry)
{
}

Db::Guard::~Guard()
{
    if (m_lock.owns_lock() && std::uncaught_exceptions() > m_exceptions_at_entry)
        m_db->m_poisoned = true;
}

Result<Db::Guard> Db::lock()
{
    Guard guard(*this);
    if (m_poisoned)
        return AppError::poisoned_lock();
    return guard;
}

VoidResult Db::replace_connection(Connection connection)
{
    auto guard = TRY(lock());
    *m_connection = std::move(connection);
    return {};
}

void Db::poison()
{
    std::lock_guard lock(m_mutex);
    m_poisoned = true;
}

Result<DbHandle> open_database(const std::string& path)
{
    auto connection = TRY(Connection::open(path));
    return init_database(std::move(connection));
}

Result<DbHandle> init_database(Connection connection)
{
    TRY(connection.exec("PRAGMA journal_mode = WAL"));
    TRY(connection.exec("PRAGMA synchronous = NORMAL"));
    TRY(connection.exec("PRAGMA foreign_keys = ON"));
    TRY(run_migrations(connection));
    TRY(ensure_globals_environment(connection));
    return Db::wrap(std::move(connection));
}

VoidResult ensure_globals_environment(Connection& connection)
{
    auto statement = TRY(Statement::prepare(connection,
        "INSERT INTO environments (id, name, is_global, sort, variables, created_at, updated_at) "
        "SELECT 'globals', 'Globals', 1, -1, '[]', ?1, ?1 "
        "WHERE NOT EXISTS (SELECT 1 FROM environments WHERE is_global = 1)"));
    statement.bind(1, now_unix_ms());
    return statement.run();
}

} // namespace lk::db
