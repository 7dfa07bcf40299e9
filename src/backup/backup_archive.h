#pragma once

#include <filesystem>
#include <optional>

#include "backup/backup_records.h"
#include "support/result.h"

namespace lk::backup {

// The archive's entries, in their order.
inline constexpr const char* manifest_entry = "backup.json";
inline constexpr const char* vault_entry = "vault.json";
inline constexpr const char* database_entry = "larkspire.db";

// Writes the archive beside the target under the name + ".part", then renames
// it over the target. A failure before the rename removes the ".part" file and
// leaves the target as it was. The database copy is only read.
VoidResult write_backup_archive(const std::filesystem::path& target, const std::filesystem::path& database_copy,
    const Manifest& manifest, const std::optional<Sealed>& vault);

} // namespace lk::backup
