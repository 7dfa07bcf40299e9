#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "backup/backup_records.h"
#include "support/result.h"

namespace lk::backup {

// The archive's entries, in their order.
inline constexpr const char* manifest_entry = "backup.json";
inline constexpr const char* vault_entry = "vault.json";
inline constexpr const char* database_entry = "larkspire.db";

inline constexpr std::string_view part_suffix = ".part";

// A new name beside the target for writing it: the name, "." and 16 random hex
// digits, then ".part".
std::filesystem::path part_path(const std::filesystem::path& target);
// Whether a file name has the form `part_path` gives.
bool is_part_name(std::string_view name);

// Removes the folder's ".part" files of this user that no writer holds: what a
// crash left behind. Answers how many went.
std::size_t remove_stale_parts(const std::filesystem::path& folder);
// Removes one ".part" file of this user that no writer holds; false when it stays.
bool remove_part_if_stale(const std::filesystem::path& file);
// Notes of the parts being written start so: each names its part's path and lies
// in the private folder of the database copy, which start-up clears after a
// crash, so that a part in any folder the user chose goes too.
inline constexpr std::string_view part_note_prefix = "larkspire-backup-part-";

// Writes the archive beside the target under a new `part_path` (created
// exclusively, 0600, never through a link), then renames it over the target. A failure before the rename removes the ".part" file and
// leaves the target as it was. The database copy is only read.
VoidResult write_backup_archive(const std::filesystem::path& target, const std::filesystem::path& database_copy,
    const Manifest& manifest, const std::optional<Sealed>& vault);

} // namespace lk::backup
