/*
 * Narrows permissions through open descriptors, so the mode that is checked and the mode that is
 * changed belong to the same file. setup_app runs it after taking the instance lock and before
 * SQLite opens the database; the first failure ends it.
 */
#include "app/private_files.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

#include "support/unique_fd.h"

namespace lk::app {

namespace {

constexpr const char* database_file = "larkspire.db";
constexpr const char* kept_files[] = {"larkspire.db-wal", "larkspire.db-shm", ".window-state.json"};

VoidResult restrict_mode(const UniqueFd& fd, mode_t mode)
{
    struct stat info { };
    if (::fstat(fd.get(), &info) != 0)
        return AppError::from_errno(errno);
    // The mask drops the file type and keeps the mode bits: a regular file at 0100644 compares as
    // 0644, differs from 0600 and is changed.
    if ((info.st_mode & 07777) != mode && ::fchmod(fd.get(), mode) != 0)
        return AppError::from_errno(errno);
    return {};
}

// A file that is missing is left so; a link is refused by the open.
VoidResult restrict_existing(const std::filesystem::path& file)
{
    // O_NONBLOCK keeps the open from hanging when the name belongs to a FIFO with no writer.
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return errno == ENOENT ? VoidResult {} : AppError::from_errno(errno);
    return restrict_mode(fd, 0600);
}

} // namespace

VoidResult make_data_files_private(const std::filesystem::path& data_dir)
{
    UniqueFd dir(::open(data_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return AppError::from_errno(errno);
    TRY(restrict_mode(dir, 0700));
    UniqueFd database(::open((data_dir / database_file).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!database.valid())
        return AppError::from_errno(errno);
    // The mode given to open counts only for a file it creates, so a database that already existed
    // is narrowed here.
    TRY(restrict_mode(database, 0600));
    for (const char* name : kept_files)
        TRY(restrict_existing(data_dir / name));
    return {};
}

} // namespace lk::app
