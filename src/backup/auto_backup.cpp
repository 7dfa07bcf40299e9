/*
 * Makes a backup when the newest automatic one is old enough, then deletes the surplus. The folder
 * itself is the only record: the file times decide whether a backup is due, so no schedule is
 * stored elsewhere. The same listing, newest first, serves the due check, the pruning and the
 * state shown in the settings.
 */
#include "backup/auto_backup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unistd.h>

#include "app/base/data_dir.h"
#include "backup/backup_folder.h"
#include "backup/make_backup.h"
#include "support/clock.h"

namespace lk::backup {

double backup_interval_hours(double every_hours)
{
    // Must come before the clamp, which would let NaN through and turn infinity into 10000.
    if (!std::isfinite(every_hours))
        return 0;
    return std::clamp(every_hours, 0.0, 10000.0);
}

Result<std::optional<BackupInfo>> run_auto_backup(
    db::Db& db, const std::filesystem::path& folder, const std::string& stamp, std::uint32_t keep, double every_hours)
{
    double interval_ms = backup_interval_hours(every_hours) * 3600.0 * 1000.0;
    auto existing = list_auto_backups(folder);
    if (!existing.empty()) {
        // A file dated in the future counts as just made. For 24 hours the interval is 86400000
        // ms: one millisecond less is not due, exactly that much is. An interval of 0 is always
        // due.
        std::int64_t elapsed = std::max<std::int64_t>(0, now_unix_ms() - existing.front().modified_ms);
        if (static_cast<double>(elapsed) < interval_ms)
            return std::optional<BackupInfo>();
    }
    TRY(app::create_private_dirs(folder));
    auto name = std::string(auto_backup_prefix) + sanitize_stamp(stamp) + ".zip";
    auto info = TRY(make_backup(db, folder / name, std::nullopt));

    // Listed again so that the new file counts too. With keep 3 and five files, indexes 3 and 4
    // go. A failed backup has already returned above, so it costs no older one.
    auto all = list_auto_backups(folder);
    std::size_t kept = std::max<std::uint32_t>(keep, 1);
    for (std::size_t i = kept; i < all.size(); ++i)
        ::unlink(all[i].path.c_str()); // one file, never a folder; a failed removal is ignored
    return std::optional<BackupInfo>(std::move(info));
}

AutoBackupState auto_backup_state(const std::filesystem::path& folder)
{
    auto backups = list_auto_backups(folder);
    AutoBackupState state {path_text(folder), backups.size(), std::nullopt};
    if (!backups.empty())
        state.last = backups.front().modified_ms;
    return state;
}

} // namespace lk::backup

namespace lk {

namespace {

constexpr std::array auto_backup_state_fields {
    json_field<&backup::AutoBackupState::dir>("dir"),
    json_field<&backup::AutoBackupState::count>("count"),
    json_field<&backup::AutoBackupState::last>("last"),
};

} // namespace

LK_JSON_RECORD_CODEC(backup::AutoBackupState, "struct AutoBackupState", auto_backup_state_fields)

} // namespace lk
