#include "backup/restore.h"

#include <chrono>
#include <memory>
#include <thread>

#include <sqlite3.h>

#include "app/base/data_dir.h"
#include "backup/archive_reader.h"
#include "backup/backup_archive.h"
#include "backup/backup_messages.h"
#include "backup/copy_check.h"
#include "backup/make_backup.h"
#include "backup/temp_copy.h"
#include "backup/vault_cipher.h"
#include "db/kv.h"
#include "db/migrations.h"

namespace lk::backup {

namespace {

struct CheckedArchive {
    BackupArchive archive;
    Manifest manifest;
};

Result<CheckedArchive> open_checked(const std::filesystem::path& path, Lang lang)
{
    auto archive = TRY(BackupArchive::open(path, lang));
    auto text = TRY(archive.read_text(manifest_entry, manifest_read_limit));
    auto manifest = read_manifest(text);
    if (!manifest || manifest->app != "Larkspire")
        return not_a_backup_error(lang);
    if (!archive.has_entry(database_entry) || (manifest->vault && !archive.has_entry(vault_entry)))
        return not_a_backup_error(lang);
    if (manifest->schema > db::schema_version)
        return newer_schema_error(lang, manifest->version);
    return CheckedArchive {std::move(archive), std::move(*manifest)};
}

Result<std::string> open_vault(const BackupArchive& archive, const std::string& password, Lang lang)
{
    auto text = TRY(archive.read_text(vault_entry, vault_read_limit));
    auto sealed = read_sealed(text);
    if (!sealed)
        return not_a_backup_error(lang);
    auto secrets = open_sealed_vault(*sealed, password);
    if (!secrets)
        return wrong_password_error(lang);
    return std::move(*secrets);
}

Result<std::optional<std::string>> live_secrets(db::Db& live)
{
    auto guard = TRY(live.lock());
    return db::read_kv(guard.connection(), "vault");
}

AppError live_error(sqlite3* connection) { return AppError::db(sqlite3_errmsg(connection)); }

} // namespace

Result<BackupInfo> inspect_backup(const std::filesystem::path& path, Lang lang)
{
    auto checked = TRY(open_checked(path, lang));
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    if (error)
        return AppError::from_errno(error.value());
    return BackupInfo {path_text(path), size, std::move(checked.manifest)};
}

VoidResult put_vault_secrets(db::Db& db, const std::optional<std::string>& secrets)
{
    auto guard = TRY(db.lock());
    if (secrets)
        return db::write_kv(guard.connection(), "vault", *secrets);
    return db::delete_kv(guard.connection(), "vault");
}

struct BackupFinish {
    void operator()(sqlite3_backup* backup) const { sqlite3_backup_finish(backup); }
};
using BackupHandle = std::unique_ptr<sqlite3_backup, BackupFinish>;

VoidResult replace_live_database(db::Db& live, const std::filesystem::path& copy)
{
    auto guard = TRY(live.lock());
    auto source = TRY(db::Connection::open(copy.string()));
    sqlite3* destination = guard.connection().raw();
    BackupHandle backup(sqlite3_backup_init(destination, "main", source.raw(), "main"));
    if (!backup)
        return live_error(destination);
    int busy = 0;
    int rc = SQLITE_OK;
    for (;;) {
        rc = sqlite3_backup_step(backup.get(), 100);
        if (rc == SQLITE_OK)
            continue;
        if (rc == SQLITE_BUSY && ++busy <= 2) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        break;
    }
    // Finishing before SQLITE_DONE rolls back the unfinished write: the live data stays.
    backup.reset();
    if (rc != SQLITE_DONE) {
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            return AppError::db(sqlite3_errstr(rc));
        return live_error(destination);
    }
    auto empty = TRY(db::Connection::open_memory());
    guard.connection() = std::move(empty); // closes the old connection
    return {};
}

VoidResult restore_backup(db::Db& live, const std::filesystem::path& path, const std::optional<std::string>& password,
    const std::filesystem::path& safety_path, Lang lang, vault::VaultSeal& seal)
{
    TRY(inspect_backup(path, lang));
    auto checked = TRY(open_checked(path, lang));

    std::optional<std::string> secrets;
    if (password && !password->empty() && checked.manifest.vault) {
        auto opened = TRY(open_vault(checked.archive, *password, lang));
        secrets = TRY(seal.seal(opened, std::nullopt)).text;
    } else
        secrets = TRY(live_secrets(live));

    auto copy = TRY(TempCopy::create());
    TRY(checked.archive.extract_to(database_entry, copy.path()));
    TRY(check_backup_copy(copy.path(), checked.manifest.version, lang));
    {
        auto prepared = TRY(db::open_database(copy.path().string()));
        auto guard = TRY(prepared->lock());
        TRY(check_copy_contents(guard.connection(), checked.manifest.counts, lang));
    }
    TRY(match_page_size(live, copy.path()));
    {
        auto prepared = TRY(db::open_database(copy.path().string()));
        TRY(put_vault_secrets(*prepared, secrets));
    }

    if (safety_path.has_parent_path())
        TRY(app::create_private_dirs(safety_path.parent_path()));
    TRY(make_backup(live, safety_path, std::nullopt));
    return replace_live_database(live, copy.path());
}

} // namespace lk::backup
