#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lk::backup {

inline constexpr std::string_view auto_backup_prefix = "Larkspire auto-backup ";
inline constexpr std::string_view safety_backup_prefix = "Larkspire before restore ";

// The given folder when it holds a character other than white space (used
// unchanged), else the data directory's folder "Backups".
std::filesystem::path backup_dir(const std::optional<std::string>& folder);

// ASCII letters, digits and blanks stay; every other character becomes one "-".
std::string sanitize_stamp(std::string_view stamp);

struct AutoBackup {
    std::filesystem::path path;
    std::int64_t modified_ms = 0; // last-write time, Unix ms, 0 before 1970
};

// The automatic backups of the folder, newest first: regular files named
// "Larkspire auto-backup *.zip". An unreadable folder gives an empty list.
std::vector<AutoBackup> list_auto_backups(const std::filesystem::path& folder);

} // namespace lk::backup
