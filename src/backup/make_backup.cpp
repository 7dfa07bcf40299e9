/*
 * Makes a backup archive out of a running database. SQLite first writes a compact copy into a
 * temporary file; the vault is then lifted out of that copy into memory, and the rows are counted.
 * If a password is given, the vault is sealed with it and stored as an entry of its own beside the
 * database and the manifest. The temporary copy lives until make_backup returns, and its
 * destructor removes it on failures as well.
 */
#include "backup/make_backup.h"

#include <fmt/format.h>

#include "app/base/version.h"
#include "backup/archive_reader.h"
#include "backup/backup_messages.h"
#include "backup/backup_archive.h"
#include "backup/temp_copy.h"
#include "backup/vault_cipher.h"
#include "db/database_file.h"
#include "db/kv.h"
#include "db/migrations.h"
#include "support/clock.h"
#include "support/disk_full.h"
#include "support/json.h"

namespace lk::backup {

Counts manifest_counts(const db::TableCounts& rows)
{
    return Counts {
        .collections = rows.collections,
        .requests = rows.requests,
        .environments = rows.environments,
        .history = rows.history,
        .cookies = rows.cookies,
    };
}

Result<Counts> backup_counts(db::Connection& connection)
{
    return manifest_counts(TRY(db::load_table_counts(connection)));
}

bool vault_has_secrets(std::string_view text)
{
    // "{}", "[1]" and text that does not parse all give false, and make_backup then writes an
    // archive without a vault.
    auto parsed = parse_json(text);
    return parsed.ok() && parsed.value().is_object() && !parsed.value().empty();
}

namespace {

// What is taken from the copy before it is archived; the vault text is still in its stored form,
// which may be sealed.
struct CleanedCopy {
    std::optional<std::string> vault;
    std::int64_t schema = 0;
    Counts counts;
};

// The copy loses the vault row and every free page that held it.
Result<CleanedCopy> clean_copy(const std::filesystem::path& path)
{
    auto connection = TRY(db::Connection::open(path.string()));
    // With a rollback journal the finished copy is a single file, so no data is left behind in a
    // "-wal" file that the archive would miss.
    TRY(db::use_rollback_journal(connection));
    // Must be set before the row is deleted, so that SQLite overwrites the freed content with
    // zeros. The vault is read before the deletion because this copy is its only source here.
    TRY(db::use_secure_delete(connection));
    CleanedCopy cleaned;
    cleaned.vault = TRY(db::read_kv(connection, "vault"));
    TRY(db::delete_kv(connection, "vault"));
    TRY(db::vacuum(connection));
    cleaned.schema = TRY(db::read_schema_version(connection));
    cleaned.counts = TRY(backup_counts(connection));
    return cleaned;
}

Result<CleanedCopy> copy_into(db::Db& db, const TempCopy& copy)
{
    // VACUUM INTO accepts a target that exists only if it is empty, which is how TempCopy creates
    // it. The cleaning afterwards runs on the copy, outside the live connection's lock.
    TRY(db.with_connection(
        [&](db::Connection& connection) { return db::vacuum_into(connection, copy.path().string()); }));
    return clean_copy(copy.path());
}

// A full temporary folder is named in plain words; other failures stay as they are.
AppError in_temp_folder(AppError error, Lang lang)
{
    if (!is_disk_full(error))
        return error;
    std::error_code ignored;
    return temp_folder_full_error(lang, path_text(std::filesystem::temp_directory_path(ignored)));
}

} // namespace

Result<BackupInfo> make_backup(db::Db& db, const std::filesystem::path& target,
    const std::optional<std::string>& password, vault::VaultSeal* seal, Lang lang)
{
    auto copy = TempCopy::create();
    if (copy.is_error())
        return in_temp_folder(copy.release_error(), lang);
    auto copied = copy_into(db, copy.value());
    if (copied.is_error())
        return in_temp_folder(copied.release_error(), lang);
    auto cleaned = copied.release_value();

    std::optional<Sealed> sealed;
    // A missing password, an empty one and a database without a vault row all lead to a backup
    // without a vault, not to an error.
    bool with_vault = password && !password->empty() && cleaned.vault;
    // The stored form is opened first, so that the archive depends on the password alone and not
    // on the key behind the seal.
    if (with_vault && vault::VaultSeal::is_sealed(*cleaned.vault)) {
        if (!seal)
            return AppError::msg("The vault is sealed and nothing here can open it");
        cleaned.vault = TRY(seal->open(*cleaned.vault));
    }
    if (with_vault && vault_has_secrets(*cleaned.vault)) {
        // The limit applies to the opened text and is tested before any key is derived.
        if (cleaned.vault->size() > vault_text_limit)
            return AppError::msg(
                fmt::format("The vault's secrets take {} bytes, more than the {} bytes a backup can seal",
                    cleaned.vault->size(), vault_text_limit));
        sealed = TRY(seal_vault(*cleaned.vault, *password));
    }

    // Filled in after the sealing, since the vault flag must tell whether a vault entry is really
    // written.
    Manifest manifest;
    manifest.app = "Larkspire";
    manifest.version = app::app_version;
    manifest.schema = cleaned.schema;
    manifest.created_at = now_unix_ms();
    manifest.vault = sealed.has_value();
    manifest.counts = cleaned.counts;
    auto written = write_backup_archive(target, copy.value().path(), manifest, sealed);
    // The temporary copy is complete by now, so a full disk at this point is reported for the
    // target's folder.
    if (written.is_error())
        return is_disk_full(written.error()) ? target_folder_full_error(lang, path_text(target.parent_path()))
                                             : written.release_error();

    std::error_code error;
    auto size = std::filesystem::file_size(target, error);
    if (error)
        return AppError::from_errno(error.value());
    return BackupInfo {path_text(target), size, std::move(manifest)};
}

} // namespace lk::backup
