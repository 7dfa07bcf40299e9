/*
 * Reads and creates a key file that holds the bare 32 bytes of the key, with no header or
 * encoding, so its length is the only check of the content. A missing file is a normal answer when
 * reading but a condition for creating, so a caller reads first and creates only after an empty
 * answer.
 */
#include "vault/key_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/unique_fd.h"

namespace lk::vault {

Result<std::optional<VaultKey>> read_key_file(const std::filesystem::path& path)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOENT)
            return std::optional<VaultKey>();
        return AppError::from_errno(errno);
    }
    struct stat info { };
    if (::fstat(fd.get(), &info) != 0)
        return AppError::from_errno(errno);
    // A key others can read is no key: it is made private again.
    if ((info.st_mode & 077) != 0 && ::fchmod(fd.get(), 0600) != 0)
        return AppError::from_errno(errno);
    VaultKey key;
    std::uint8_t extra = 0;
    auto got = ::read(fd.get(), key.data(), key.size());
    if (got < 0)
        return AppError::from_errno(errno);
    // The extra read must find the end of the file: 31 bytes and 33 bytes are both refused.
    if (static_cast<std::size_t>(got) != key.size() || ::read(fd.get(), &extra, 1) != 0)
        return AppError::msg("The vault's key file " + path.string() + " holds no key");
    return std::optional<VaultKey>(key);
}

Result<VaultKey> create_key_file(const std::filesystem::path& path)
{
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid())
        return AppError::from_errno(errno);
    auto key = random_key();
    auto written = ::write(fd.get(), key.data(), key.size());
    if (written != static_cast<ssize_t>(key.size()) || ::fsync(fd.get()) != 0) {
        // A short write sets no errno, so it is reported as EIO. The code is saved before unlink
        // can change errno, and the removal keeps a partial file from blocking the next O_EXCL
        // creation.
        int error = written < 0 ? errno : EIO;
        (void)::unlink(path.c_str());
        return AppError::from_errno(error);
    }
    return key;
}

} // namespace lk::vault
