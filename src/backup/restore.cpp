/*
 * Reads backup archives and puts their data in place of the live database. The manifest is checked
 * first, and it decides which other entries must exist. A restore then does its work on a
 * temporary copy: it checks, migrates and resizes the copy and gives it the vault secrets. Only
 * after the safety backup is written does replace_live_database touch the live data, so the order
 * of steps in restore_backup is what protects it.
 */
#include "backup/restore.h"

#include "app/base/data_dir.h"
#include "backup/archive_reader.h"
#include "backup/backup_archive.h"
#include "backup/backup_messages.h"
#include "backup/copy_check.h"
#include "backup/make_backup.h"
#include "backup/temp_copy.h"
#include "backup/vault_cipher.h"
#include "db/database_file.h"
#include "db/kv.h"
#include "db/migrations.h"

namespace lk::backup {

namespace {

// The archive stays open beside its manifest, so later steps read entries from the very archive
// that was checked.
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
    // A vault entry is demanded only if the manifest announces one.
    if (!archive.has_entry(database_entry) || (manifest->vault && !archive.has_entry(vault_entry)))
        return not_a_backup_error(lang);
    // This refuses a newer archive before its database is extracted. check_backup_copy tests the
    // version again in the database itself, since the manifest is only a claim about it.
    if (manifest->schema > db::schema_version)
        return newer_schema_error(lang, manifest->version);
    return CheckedArchive {std::move(archive), std::move(*manifest)};
}

Result<std::string> open_vault(const BackupArchive& archive, const std::string& password, Lang lang)
{
    auto text = TRY(archive.read_text(vault_entry, vault_read_limit));
    // A malformed record means the archive is at fault; a record that reads well but does not open
    // is put down to the password.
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
    // The row is returned in its stored form and later written back unchanged, so keeping the live
    // vault needs no key.
    return live.with_connection([](db::Connection& connection) { return db::read_kv(connection, "vault"); });
}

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
    return db.with_connection([&](db::Connection& connection) {
        return secrets ? db::write_kv(connection, "vault", *secrets) : db::delete_kv(connection, "vault");
    });
}

VoidResult replace_live_database(db::Db& live, const std::filesystem::path& copy)
{
    return live.with_connection([&](db::Connection& connection) -> VoidResult {
        auto source = TRY(db::Connection::open(copy.string()));
        // Copying and swapping happen inside one with_connection call, so no other user of the Db
        // can get in between and write through the old connection.
        TRY(db::copy_database(source, connection));
        connection = TRY(db::Connection::open_memory()); // closes the old connection
        return {};
    });
}

VoidResult restore_backup(db::Db& live, const std::filesystem::path& path, const std::optional<std::string>& password,
    const std::filesystem::path& safety_path, Lang lang, vault::VaultSeal& seal)
{
    TRY(inspect_backup(path, lang));
    auto checked = TRY(open_checked(path, lang));

    // Without a password, or with an archive that holds no vault, the live vault is carried over.
    // If there is none either, the value stays empty and put_vault_secrets removes the row.
    std::optional<std::string> secrets;
    if (password && !password->empty() && checked.manifest.vault) {
        auto opened = TRY(open_vault(checked.archive, *password, lang));
        // Sealed before it is written, so the copy on disk receives the sealed text.
        secrets = TRY(seal.seal(opened, std::nullopt)).text;
    } else
        secrets = TRY(live_secrets(live));

    auto copy = TRY(TempCopy::create());
    TRY(checked.archive.extract_to(database_entry, copy.path()));
    // Must run before open_database, which migrates the file and would otherwise work on unchecked
    // tables and triggers.
    TRY(check_backup_copy(copy.path(), checked.manifest.version, lang));
    {
        // The block closes this connection before match_page_size opens the same file and rebuilds
        // it.
        auto prepared = TRY(db::open_database(copy.path().string()));
        TRY(prepared->with_connection([&](db::Connection& connection) {
            return check_copy_contents(connection, checked.manifest.counts, lang);
        }));
    }
    TRY(match_page_size(live, copy.path()));
    {
        auto prepared = TRY(db::open_database(copy.path().string()));
        TRY(put_vault_secrets(*prepared, secrets));
    }

    // A bare file name has no parent path, and then there is no folder to create.
    if (safety_path.has_parent_path())
        TRY(app::create_private_dirs(safety_path.parent_path()));
    // Without a password this archive holds no vault, so no seal is passed. A failure here ends
    // the restore with the live data untouched.
    TRY(make_backup(live, safety_path, std::nullopt, nullptr, lang));
    return replace_live_database(live, copy.path());
}

} // namespace lk::backup
