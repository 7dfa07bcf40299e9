/*
 * Gives a database copy a private folder for its lifetime and clears away folders that a crash
 * left behind. An flock on the folder ties the two together: a TempCopy holds it until it is
 * destroyed, and the kernel drops it when the process dies. The cleanup takes the same lock
 * without waiting, so success means that nobody uses the folder. It also follows notes in such a
 * folder to unfinished archives elsewhere.
 */
#include "backup/temp_copy.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "backup/backup_archive.h"
#include "support/uuid.h"

namespace lk::backup {

Result<TempCopy> TempCopy::create()
{
    std::error_code error;
    auto base = std::filesystem::temp_directory_path(error);
    if (error)
        return AppError::from_errno(error.value());
    // mkdtemp replaces the six X in this very string, so the folder's path can be taken from it
    // only after the call.
    std::string pattern = (base / "larkspire-backup-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) // mkdtemp makes the folder 0700
        return AppError::from_errno(errno);
    std::filesystem::path dir(pattern);
    UniqueFd lock(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!lock.valid() || ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because rmdir can change errno.
        int saved = errno;
        ::rmdir(dir.c_str());
        return AppError::from_errno(saved);
    }
    auto path = dir / ("larkspire-backup-" + new_uuid_v4() + ".db");
    // O_EXCL makes the call fail if the name exists, so an existing file or link is never reused.
    UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!file.valid()) {
        int saved = errno;
        ::rmdir(dir.c_str());
        return AppError::from_errno(saved);
    }
    return TempCopy(std::move(dir), std::move(path), std::move(lock));
}

TempCopy::TempCopy(TempCopy&& other) noexcept
    : m_dir(std::move(other.m_dir)), m_path(std::move(other.m_path)), m_lock(std::move(other.m_lock))
{
    // The source must end up with an empty path, which a move alone does not promise. Its
    // destructor then returns early instead of deleting the files of the new owner.
    other.m_dir.clear();
    other.m_path.clear();
}

TempCopy::~TempCopy()
{
    if (m_path.empty())
        return;
    // The lock is a member and is released only after this body, so the cleanup of another process
    // cannot step in during the removal.
    remove_db_files(m_path);
    ::rmdir(m_dir.c_str()); // fails only when something else was put there; it is not ours to remove
}

void remove_db_files(const std::filesystem::path& path)
{
    ::unlink(path.c_str());
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        ::unlink((path.string() + suffix).c_str());
}

namespace {

constexpr std::string_view copy_prefix = "larkspire-backup-";

// The unfinished archive a note names, wherever the user wanted it.
void remove_noted_part(const std::filesystem::path& note)
{
    std::ifstream in(note, std::ios::binary);
    // A note that cannot be read gives an empty text, which is not an absolute path, so nothing is
    // removed.
    std::string noted((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::path part(noted);
    // The note's content alone is not enough: a path such as "/home/notes.txt" is left alone
    // unless its file name is that of a part.
    if (part.is_absolute() && is_part_name(part.filename().string()))
        remove_part_if_stale(part);
}

// A folder of ours that nobody holds: its copy files go, then the folder.
// Only names a copy can have are removed; anything else keeps the folder.
bool remove_if_stale(const std::filesystem::path& dir)
{
    // O_NOFOLLOW refuses a link in place of the folder, and the owner test skips folders of other
    // users.
    UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info { };
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || info.st_uid != ::getuid())
        return false;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return false; // a running program's copy
    std::error_code error;
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        auto name = it->path().filename().string();
        // The note has to be read before the unlink below can remove it. The two tests are
        // separate, so one name may match both.
        if (name.starts_with(part_note_prefix))
            remove_noted_part(it->path());
        if (name.starts_with(copy_prefix))
            ::unlinkat(fd.get(), name.c_str(), 0);
    }
    // rmdir fails while anything is left inside, and such a folder is not counted as removed.
    return ::rmdir(dir.c_str()) == 0;
}

} // namespace

std::size_t remove_stale_temp_copies()
{
    std::error_code error;
    auto base = std::filesystem::temp_directory_path(error);
    if (error)
        return 0;
    std::size_t removed = 0;
    for (std::filesystem::directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename().string().starts_with(copy_prefix) && remove_if_stale(it->path()))
            ++removed;
    }
    return removed;
}

} // namespace lk::backup
