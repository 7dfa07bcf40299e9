#include "db/database_file.h"

#include <chrono>
#include <memory>
#include <thread>

#include <sqlite3.h>

namespace lk::db {

namespace {

// ANALYZE creates these tables, so leaving them out keeps the set the same whether or not it has
// run.
bool is_engine_object(const SchemaObject& object)
{
    const auto& [type, name, table, sql] = object;
    return type == "table" && (name == "sqlite_stat1" || name == "sqlite_stat4");
}

struct BackupFinish {
    void operator()(sqlite3_backup* backup) const { sqlite3_backup_finish(backup); }
};
using BackupHandle = std::unique_ptr<sqlite3_backup, BackupFinish>;

// The result of the last step: SQLITE_DONE when every page was copied.
int step_to_end(sqlite3_backup* backup)
{
    // Counts over the whole copy, since a successful step does not reset it. The first and second
    // busy results each wait 100 ms; the third is returned.
    int busy = 0;
    for (;;) {
        int rc = sqlite3_backup_step(backup, 100);
        if (rc == SQLITE_OK)
            continue;
        if (rc == SQLITE_BUSY && ++busy <= 2) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        return rc;
    }
}

} // namespace

VoidResult vacuum_into(Connection& connection, const std::string& path)
{
    auto statement = TRY(Statement::prepare(connection, "VACUUM INTO ?1"));
    // SQLite refuses a target that already exists and is not empty.
    statement.bind(1, path);
    return statement.run();
}

VoidResult vacuum(Connection& connection) { return connection.exec("VACUUM"); }

VoidResult use_rollback_journal(Connection& connection) { return connection.exec("PRAGMA journal_mode = DELETE"); }

VoidResult use_secure_delete(Connection& connection) { return connection.exec("PRAGMA secure_delete = ON"); }

Result<std::int64_t> page_size(Connection& connection)
{
    auto statement = TRY(Statement::prepare(connection, "PRAGMA page_size"));
    TRY(statement.step());
    return statement.int64(0);
}

VoidResult rebuild_with_page_size(Connection& connection, std::int64_t bytes)
{
    // The page size of a database in WAL mode cannot change.
    TRY(use_rollback_journal(connection));
    // A pragma takes no parameters; the text is made of a number only.
    TRY(connection.exec("PRAGMA page_size = " + std::to_string(bytes)));
    // The new page size only takes effect when VACUUM rewrites the file, so this must come last.
    return vacuum(connection);
}

// Both switches belong to the connection and not to the file, so each new connection to such a
// file needs its own call.
void distrust_contents(Connection& connection)
{
    sqlite3_db_config(connection.raw(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(connection.raw(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

Result<bool> passes_integrity_check(Connection& connection)
{
    auto statement = TRY(Statement::prepare(connection, "PRAGMA integrity_check"));
    if (!TRY(statement.step()))
        return false;
    if (statement.text(0) != "ok")
        return false;
    // A sound database gives exactly one row, "ok". Problems come one per row, so a second row
    // counts as a failure too.
    return !TRY(statement.step());
}

Result<bool> has_foreign_key_violations(Connection& connection)
{
    auto statement = TRY(Statement::prepare(connection, "PRAGMA foreign_key_check"));
    // Each violation is a row, so getting a first one is already the answer.
    return statement.step();
}

Result<std::set<SchemaObject>> schema_objects(Connection& connection)
{
    auto statement = TRY(Statement::prepare(connection, "SELECT type, name, tbl_name, sql FROM sqlite_schema"));
    std::set<SchemaObject> objects;
    while (TRY(statement.step())) {
        // `sql` is NULL for the indexes SQLite creates itself for UNIQUE and PRIMARY KEY
        // constraints.
        SchemaObject object {
            statement.text(0), statement.text(1), statement.text(2), statement.optional_text(3).value_or("")};
        if (!is_engine_object(object))
            objects.insert(std::move(object));
    }
    return objects;
}

VoidResult copy_database(Connection& source, Connection& destination)
{
    // The destination comes first in this call, and SQLite leaves the error of a failed start on
    // the destination connection.
    BackupHandle backup(sqlite3_backup_init(destination.raw(), "main", source.raw(), "main"));
    if (!backup)
        return destination.last_error();
    int rc = step_to_end(backup.get());
    // Finishing before SQLITE_DONE rolls back the unfinished write: the destination stays.
    backup.reset();
    if (rc == SQLITE_DONE)
        return {};
    // The backup treats these two as passing conditions and does not record them on the
    // destination, so the message is made from the code itself.
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        return AppError::db(sqlite3_errstr(rc));
    return destination.last_error();
}

} // namespace lk::db
