#include "backup/copy_check.h"

#include <set>
#include <string>
#include <tuple>

#include <sqlite3.h>

#include "backup/backup_messages.h"
#include "backup/make_backup.h"
#include "db/migrations.h"
#include "db/sqlite.h"

namespace lk::backup {

namespace {

using SchemaObject = std::tuple<std::string, std::string, std::string, std::string>;

// Objects SQLite itself may add to a file that is in use (statistics of ANALYZE).
bool is_engine_object(const SchemaObject& object)
{
    const auto& [type, name, table, sql] = object;
    return type == "table" && (name == "sqlite_stat1" || name == "sqlite_stat4");
}

Result<std::set<SchemaObject>> schema_objects(db::Connection& connection)
{
    auto statement = TRY(db::Statement::prepare(connection, "SELECT type, name, tbl_name, sql FROM sqlite_schema"));
    std::set<SchemaObject> objects;
    while (TRY(statement.step())) {
        SchemaObject object {
            statement.text(0), statement.text(1), statement.text(2), statement.optional_text(3).value_or("")};
        if (!is_engine_object(object))
            objects.insert(std::move(object));
    }
    return objects;
}

Result<bool> passes_integrity_check(db::Connection& connection)
{
    auto statement = TRY(db::Statement::prepare(connection, "PRAGMA integrity_check"));
    if (!TRY(statement.step()))
        return false;
    if (statement.text(0) != "ok")
        return false;
    return !TRY(statement.step());
}

Result<std::int64_t> count_of(db::Connection& connection, const char* sql)
{
    auto statement = TRY(db::Statement::prepare(connection, sql));
    TRY(statement.step());
    return statement.int64(0);
}

Result<bool> has_orphans(db::Connection& connection)
{
    auto statement = TRY(db::Statement::prepare(connection, "PRAGMA foreign_key_check"));
    return statement.step();
}

Result<std::int64_t> page_size(db::Connection& connection) { return count_of(connection, "PRAGMA page_size"); }

} // namespace

VoidResult check_copy_contents(db::Connection& connection, const Counts& counted, Lang lang)
{
    auto found = backup_counts(connection);
    if (found.is_error() || found.value() != counted)
        return damaged_backup_error(lang);
    auto orphans = has_orphans(connection);
    if (orphans.is_error() || orphans.value())
        return damaged_backup_error(lang);
    auto globals = count_of(connection, "SELECT count(*) FROM environments WHERE is_global = 1");
    if (globals.is_error() || globals.value() > 1)
        return damaged_backup_error(lang);
    return {};
}

VoidResult match_page_size(db::Db& live, const std::filesystem::path& copy)
{
    std::int64_t wanted = 0;
    {
        auto guard = TRY(live.lock());
        wanted = TRY(page_size(guard.connection()));
    }
    auto connection = TRY(db::Connection::open(copy.string()));
    if (TRY(page_size(connection)) == wanted)
        return {};
    // The page size of a database in WAL mode cannot change.
    TRY(connection.exec("PRAGMA journal_mode = DELETE"));
    TRY(connection.exec("PRAGMA page_size = " + std::to_string(wanted)));
    TRY(connection.exec("VACUUM"));
    if (TRY(page_size(connection)) != wanted)
        return AppError::db("The backup's page size cannot be changed");
    return {};
}

VoidResult check_backup_copy(const std::filesystem::path& copy, std::string_view manifest_version, Lang lang)
{
    auto opened = db::Connection::open(copy.string());
    if (opened.is_error())
        return damaged_backup_error(lang);
    auto& connection = opened.value();
    // Nothing in the file may change its own schema or call functions with side effects.
    sqlite3_db_config(connection.raw(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(connection.raw(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);

    auto intact = passes_integrity_check(connection);
    if (intact.is_error() || !intact.value())
        return damaged_backup_error(lang);
    auto version = db::read_schema_version(connection);
    if (version.is_error())
        return damaged_backup_error(lang);
    if (version.value() > db::schema_version)
        return newer_schema_error(lang, manifest_version);
    if (version.value() < 0)
        return not_a_backup_error(lang);

    auto found = schema_objects(connection);
    if (found.is_error())
        return damaged_backup_error(lang);
    auto reference = TRY(db::Connection::open_memory());
    TRY(db::run_migrations(reference, version.value()));
    auto expected = TRY(schema_objects(reference));
    if (found.value() != expected)
        return not_a_backup_error(lang);
    return {};
}

} // namespace lk::backup
