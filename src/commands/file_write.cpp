/*
 * Replaces a file by way of a temporary one. The target, its folder and its permission bits are
 * settled first; then the bytes are written, the mode set, the data synced, the descriptor closed
 * and the name switched, in that order. The steps share one result, and after the first error the
 * later ones are skipped and the temporary file is removed.
 */
#include "commands/file_write.h"

#include <cerrno>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/unique_fd.h"

namespace lk::commands {

namespace {

// The process's umask, read without changing it.
mode_t current_umask()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The field is octal text after a tab, which stoul skips: "Umask:\t0022" gives 022, or 18
        // in decimal.
        if (line.starts_with("Umask:"))
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    // Used when the status file cannot be read or has no such line.
    return 022;
}

// The file the path names: a link's target, resolved once.
std::filesystem::path final_path(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error))
        return path;
    auto target = std::filesystem::weakly_canonical(path, error);
    return error ? path : target;
}

VoidResult write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // A write may take fewer bytes than offered: if 4 of 10 are taken, the loop goes round
        // again with the other 6. An interrupted call is simply repeated.
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return AppError::from_errno(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

} // namespace

VoidResult replace_file(const std::filesystem::path& path, std::string_view bytes)
{
    auto target = final_path(path);
    // A bare file name has no parent, so "." stands in. The temporary file must share the target's
    // folder because rename does not work across file systems.
    auto folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    struct stat existing { };
    // With a umask of 022 a new file gets 0644; an existing 0600 file stays 0600.
    mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : (0666 & ~current_umask());
    if (::stat(target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
        return AppError::from_errno(EISDIR);

    // mkostemp fills in the X's in place, so afterwards temp holds the real name that rename and
    // unlink need.
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.valid())
        return AppError::from_errno(errno);
    auto written = write_all(fd.get(), bytes);
    // mkostemp creates the file as 0600, so the mode has to be set explicitly. Syncing before the
    // rename keeps the target name from pointing at data not yet on disk.
    if (written.ok() && (::fchmod(fd.get(), mode) != 0 || ::fsync(fd.get()) != 0))
        written = AppError::from_errno(errno);
    // Closing can still report a write error, so it happens before the rename, while the old file
    // is in place.
    if (written.ok() && !fd.close())
        written = AppError::from_errno(errno);
    if (written.ok() && ::rename(temp.c_str(), target.c_str()) != 0)
        written = AppError::from_errno(errno);
    if (written.is_error()) {
        fd.reset();
        ::unlink(temp.c_str());
    }
    return written;
}

} // namespace lk::commands
