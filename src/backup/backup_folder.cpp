/*
 * Chooses the backup folder, turns a stamp into plain ASCII text and lists the automatic backups
 * found in a folder. The functions share no state; the prefix in the header and the ending ".zip"
 * decide which names count as automatic. The listing relies on names and lstat data alone, so no
 * archive is opened, and its order lets a caller keep the first entries and drop the older tail.
 */
#include "backup/backup_folder.h"

#include <algorithm>
#include <sys/stat.h>

#include "app/base/data_dir.h"

namespace lk::backup {

std::filesystem::path backup_dir(const std::optional<std::string>& folder)
{
    if (folder && std::any_of(folder->begin(), folder->end(), [](unsigned char c) {
            return !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v');
        }))
        return std::filesystem::path(*folder);
    return app::default_backup_dir();
}

std::string sanitize_stamp(std::string_view stamp)
{
    // "12:30 é" becomes "12-30 -": the colon gives a dash, the blank stays, and the two bytes of
    // "é" give one dash together.
    std::string out;
    out.reserve(stamp.size());
    for (std::size_t i = 0; i < stamp.size();) {
        auto c = static_cast<unsigned char>(stamp[i]);
        if (c < 0x80) {
            bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
            out += keep ? static_cast<char>(c) : '-';
            ++i;
            continue;
        }
        // One "-" for the whole character, not for each of its bytes.
        out += '-';
        ++i;
        while (i < stamp.size() && (static_cast<unsigned char>(stamp[i]) & 0xc0) == 0x80)
            ++i;
    }
    return out;
}

static bool is_auto_backup_name(std::string_view name)
{
    // The prefix has 22 characters, so the shortest name that passes has 26, with nothing between
    // prefix and ending.
    return name.size() >= auto_backup_prefix.size() + 4 && name.starts_with(auto_backup_prefix) &&
        name.ends_with(".zip");
}

std::vector<AutoBackup> list_auto_backups(const std::filesystem::path& folder)
{
    std::vector<AutoBackup> found;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        return found;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const auto& path = it->path();
        if (!is_auto_backup_name(path.filename().native()))
            continue;
        // NOTE: only regular files count: pruning must never remove a folder or follow a link.
        struct stat info { };
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // 5 s and 250000000 ns give 5250 ms.
        std::int64_t ms = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
        found.push_back({path, ms < 0 ? 0 : ms});
    }
    // Files with equal times keep the order in which the folder gave them.
    std::stable_sort(found.begin(), found.end(),
        [](const AutoBackup& a, const AutoBackup& b) { return a.modified_ms > b.modified_ms; });
    return found;
}

} // namespace lk::backup
