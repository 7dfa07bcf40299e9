/*
 * Decides whether a database taken from an archive may replace the live one, and fits its page
 * size to the live file. A restore calls check_backup_copy on the raw file, migrates it, calls
 * check_copy_contents on the result and then match_page_size. Failed checks come back as texts for
 * the user, while failures in the page size step or the reference database keep their own error.
 */
#include "backup/copy_check.h"

#include "backup/backup_messages.h"
#include "backup/make_backup.h"
#include "db/database_file.h"
#include "db/migrations.h"
#include "db/sqlite.h"

namespace lk::backup {

VoidResult check_copy_contents(db::Connection& connection, const Counts& counted, Lang lang)
{
    auto found = db::load_table_counts(connection);
    if (found.is_error() || manifest_counts(found.value()) != counted)
        return damaged_backup_error(lang);
    auto orphans = db::has_foreign_key_violations(connection);
    if (orphans.is_error() || orphans.value())
        return damaged_backup_error(lang);
    // Tested apart from the counts, because manifest_counts leaves the global environment out.
    if (found.value().global_environments > 1)
        return damaged_backup_error(lang);
    return {};
}

VoidResult match_page_size(db::Db& live, const std::filesystem::path& copy)
{
    auto wanted = TRY(live.with_connection([](db::Connection& connection) { return db::page_size(connection); }));
    auto connection = TRY(db::Connection::open(copy.string()));
    if (TRY(db::page_size(connection)) == wanted)
        return {};
    TRY(db::rebuild_with_page_size(connection, wanted));
    // SQLite can keep the old page size without reporting an error, so the result is read again.
    if (TRY(db::page_size(connection)) != wanted)
        return AppError::db("The backup's page size cannot be changed");
    return {};
}

VoidResult check_backup_copy(const std::filesystem::path& copy, std::string_view manifest_version, Lang lang)
{
    auto opened = db::Connection::open(copy.string());
    if (opened.is_error())
        return damaged_backup_error(lang);
    auto& connection = opened.value();
    // Has to come before the first query that reads the file's contents.
    db::distrust_contents(connection);

    auto intact = db::passes_integrity_check(connection);
    if (intact.is_error() || !intact.value())
        return damaged_backup_error(lang);
    auto version = db::read_schema_version(connection);
    if (version.is_error())
        return damaged_backup_error(lang);
    if (version.value() > db::schema_version)
        return newer_schema_error(lang, manifest_version);
    // Refused here so that a negative version never reaches run_migrations below.
    if (version.value() < 0)
        return not_a_backup_error(lang);

    auto found = db::schema_objects(connection);
    if (found.is_error())
        return damaged_backup_error(lang);
    // An empty in-memory database is migrated to the file's own version, not the newest. A file at
    // version 3 is thus compared with what the migrations make at 3, and one extra trigger is
    // enough to refuse it.
    auto reference = TRY(db::Connection::open_memory());
    TRY(db::run_migrations(reference, version.value()));
    auto expected = TRY(db::schema_objects(reference));
    if (found.value() != expected)
        return not_a_backup_error(lang);
    return {};
}

} // namespace lk::backup
