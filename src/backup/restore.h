#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "backup/backup_records.h"
#include "db/database.h"
#include "support/message.h"
#include "support/result.h"
#include "vault/vault_seal.h"

namespace lk::backup {

// What the archive holds, after the checks that need no database.
Result<BackupInfo> inspect_backup(const std::filesystem::path& path, Lang lang);

// Replaces the live database with the archive's data: the archive and its
// vault are checked first, the copy is checked and migrated in a private
// temporary folder, a safety backup of the live data is written, and only then
// is the copy written into the live connection, which is swapped for an empty
// in-memory database until the program restarts. Every failure before the
// final copy leaves the live database as it was. The archive's vault is sealed
// again with this computer's key; without it, the live vault stays.
VoidResult restore_backup(db::Db& live, const std::filesystem::path& path, const std::optional<std::string>& password,
    const std::filesystem::path& safety_path, Lang lang, vault::VaultSeal& seal);

// Writes the secrets into the kv entry "vault", or removes the entry when there are none.
VoidResult put_vault_secrets(db::Db& db, const std::optional<std::string>& secrets);

// Copies the file into the live connection with SQLite's online backup, then
// swaps the connection for an empty in-memory database.
VoidResult replace_live_database(db::Db& live, const std::filesystem::path& copy);

} // namespace lk::backup
