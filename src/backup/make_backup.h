#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "backup/backup_records.h"
#include "db/database.h"
#include "db/table_counts.h"
#include "support/message.h"
#include "support/result.h"
#include "vault/vault_seal.h"

namespace lk::backup {

// Writes an archive of the whole database to the target. The live connection
// is locked only while SQLite copies it; the copy is cleaned of the vault,
// counted, and removed at the end. The vault is sealed only with a non-empty
// password and a vault that holds secrets; `seal` opens the vault's stored
// form first (it is needed only with a password).
// A full disk is named in `lang`: the temporary folder or the target's.
Result<BackupInfo> make_backup(db::Db& db, const std::filesystem::path& target,
    const std::optional<std::string>& password, vault::VaultSeal* seal = nullptr, Lang lang = Lang::En);

// The manifest's counts of the rows (the global environment aside).
Counts manifest_counts(const db::TableCounts& rows);
Result<Counts> backup_counts(db::Connection& connection);
// True for a JSON object with at least one member.
bool vault_has_secrets(std::string_view text);

} // namespace lk::backup
