#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "backup/backup_records.h"
#include "db/database.h"
#include "support/json_record.h"
#include "support/result.h"

namespace lk::backup {

// Hours between automatic backups: finite values held between 0 and 10000, else 0.
double backup_interval_hours(double every_hours);

// Writes "Larkspire auto-backup <stamp>.zip" into the folder when the newest
// automatic backup is at least the interval old (or there is none), then keeps
// the newest max(keep, 1). None when no backup was due.
Result<std::optional<BackupInfo>> run_auto_backup(
    db::Db& db, const std::filesystem::path& folder, const std::string& stamp, std::uint32_t keep, double every_hours);

// The folder's automatic backups, as the settings show them.
struct AutoBackupState {
    std::string dir;
    std::uint64_t count = 0;
    std::optional<std::int64_t> last; // the newest one's last-write time, Unix ms
};

AutoBackupState auto_backup_state(const std::filesystem::path& folder);

} // namespace lk::backup

namespace lk {

// {"dir", "count", "last"}.
LK_JSON_CODEC(backup::AutoBackupState);

} // namespace lk
