#include "backup/temp_copy.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "support/uuid.h"

namespace lk::backup {

Result<TempCopy> TempCopy::create()
{
    std::error_code error;
    auto base = std::filesystem::temp_directory_path(error);
    if (error)
        return AppError::from_errno(error.value());
    std::string pattern = (base / "larkspire-backup-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) // mkdtemp makes the folder 0700
        return AppError::from_errno(errno);
    std::filesystem::path dir(pattern);
    auto path = dir / ("larkspire-backup-" + new_uuid_v4() + ".db");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        int saved = errno;
        ::rmdir(dir.c_str());
        return AppError::from_errno(saved);
    }
    ::close(fd);
    return TempCopy(std::move(dir), std::move(path));
}

TempCopy::TempCopy(TempCopy&& other) noexcept : m_dir(std::move(other.m_dir)), m_path(std::move(other.m_path))
{
    other.m_dir.clear();
    other.m_path.clear();
}

TempCopy::~TempCopy()
{
    if (m_path.empty())
        return;
    remove_db_files(m_path);
    ::rmdir(m_dir.c_str()); // fails only when something else was put there; it is not ours to remove
}

void remove_db_files(const std::filesystem::path& path)
{
    ::unlink(path.c_str());
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        ::unlink((path.string() + suffix).c_str());
}

} // namespace lk::backup
