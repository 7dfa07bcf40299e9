#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "db/sqlite.h"
#include "support/guarded.h"
#include "support/result.h"

namespace lk::db {

// The one SQLite connection of "larkspire.db" behind one lock, shared by every
// thread and task. Users lock it around the statements of one operation only.
// A holder that fails abruptly (an exception leaving while locked) poisons the
// lock for good: every later `lock()` fails with "Database lock is poisoned".
class Db {
public:
    class Guard {
    public:
        Connection& connection() { return *m_access; }
        Connection* operator->() { return &*m_access; }
        Connection& operator*() { return *m_access; }

    private:
        friend class Db;
        explicit Guard(Guarded<Connection>::Access<Connection> access) : m_access(std::move(access)) { }

        Guarded<Connection>::Access<Connection> m_access;
    };

    static std::shared_ptr<Db> wrap(Connection connection);

    Result<Guard> lock();
    // Runs the work with the connection under the lock, released when it returns;
    // a poisoned lock fails without running it.
    template <typename Work>
    auto with_connection(Work&& work) -> std::invoke_result_t<Work, Connection&>
    {
        auto guard = lock();
        if (guard.is_error())
            return guard.release_error();
        return std::forward<Work>(work)(guard.value().connection());
    }
    // Replaces the connection in place (the restore swaps in an empty one).
    VoidResult replace_connection(Connection connection);
    void poison();

private:
    explicit Db(Connection connection) : m_connection(std::move(connection)) { }

    Guarded<Connection> m_connection;
};

using DbHandle = std::shared_ptr<Db>;

// Opens the file with the fixed connection settings and prepares it.
Result<DbHandle> open_database(const std::string& path);
// Pragmas, migrations and the global environment over a fresh connection.
Result<DbHandle> init_database(Connection connection);
inline constexpr std::int64_t wal_size_limit = 4 << 20;
// Moves the write-ahead log into the database and empties it (after big writes and at close).
VoidResult shrink_wal(Connection& connection);
// Creates the one global environment when none exists; never changes one.
VoidResult ensure_globals_environment(Connection& connection);

} // namespace lk::db
