/*
 * Replaces a database in an order that leaves the old file alone until the new one is ready: the
 * archive is unpacked, checked and migrated in a temporary copy, copied next to the database, and
 * only then put in place by renames. run_app calls it from the failure dialog and starts the
 * program again when it succeeds.
 */
#include "app/start_restore.h"

#include <string>

#include "app/instance_lock.h"
#include "backup/archive_reader.h"
#include "backup/backup_archive.h"
#include "backup/copy_check.h"
#include "backup/restore.h"
#include "backup/temp_copy.h"
#include "db/database.h"
#include "support/clock.h"

namespace lk::app {

namespace {

VoidResult rename_file(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error)
        return AppError::from_errno(error.value());
    return {};
}

// The database file and its companions move aside under one new name; none there is no fault.
VoidResult keep_aside(const std::filesystem::path& database)
{
    // The time is taken once so the set stays together: at 1700000000000 the log becomes
    // "larkspire.db.damaged-1700000000000-wal".
    auto aside = database.string() + ".damaged-" + std::to_string(now_unix_ms());
    for (std::string suffix : {"", "-wal", "-shm", "-journal"}) {
        std::error_code error;
        std::filesystem::path file = database.string() + suffix;
        // symlink_status looks at the name itself, so a link whose target is gone still counts as
        // present and is moved out of the way.
        if (std::filesystem::symlink_status(file, error).type() == std::filesystem::file_type::not_found)
            continue;
        TRY(rename_file(file, aside + suffix));
    }
    return {};
}

// The archive's database, checked and migrated, in a private temporary copy.
VoidResult prepare_copy(const std::filesystem::path& archive, const backup::TempCopy& copy, Lang lang)
{
    auto info = TRY(backup::inspect_backup(archive, lang));
    auto opened = TRY(backup::BackupArchive::open(archive, lang));
    TRY(opened.extract_to(backup::database_entry, copy.path()));
    TRY(backup::check_backup_copy(copy.path(), info.manifest.version, lang));
    auto prepared = TRY(db::open_database(copy.path().string()));
    TRY(prepared->with_connection([&](db::Connection& connection) -> VoidResult {
        TRY(backup::check_copy_contents(connection, info.manifest.counts, lang));
        // Only the main file is copied into the data folder later, so changes must not be left
        // behind in the copy's write-ahead log.
        return db::shrink_wal(connection);
    }));
    return {};
}

} // namespace

VoidResult restore_at_start(const std::filesystem::path& data_folder, const std::filesystem::path& archive, Lang lang)
{
    auto lock = TRY(InstanceLock::acquire(data_folder));
    auto copy = TRY(backup::TempCopy::create());
    TRY(prepare_copy(archive, copy, lang));
    auto database = data_folder / "larkspire.db";
    // Staged in the data folder itself because a rename cannot cross file systems, and the
    // temporary copy may lie on another one.
    auto staged = data_folder / "larkspire.db.restoring";
    std::error_code error;
    std::filesystem::copy_file(copy.path(), staged, std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        // The failure is captured first because the remove below reuses the same error variable.
        auto failure = AppError::from_errno(error.value());
        std::filesystem::remove(staged, error);
        return failure;
    }
    // Moving the old "-wal" and "-journal" away matters as much as the database: SQLite could
    // otherwise apply them to the restored file.
    TRY(keep_aside(database));
    return rename_file(staged, database);
}

} // namespace lk::app
