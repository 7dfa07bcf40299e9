/*
 * Turns the kernel's advisory file lock into a claim on a directory that ends when the descriptor
 * closes, so a crash leaves no stale lock behind.
 */
#include "app/instance_lock.h"

#include <cerrno>

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>

namespace lk::app {

Result<InstanceLock> InstanceLock::acquire(const std::filesystem::path& data_dir)
{
    auto file = data_dir / "larkspire.lock";
    UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid())
        return AppError::from_errno(errno);
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        // EWOULDBLOCK comes from LOCK_NB: the call returns at once instead of waiting for the
        // holder to quit.
        if (errno == EWOULDBLOCK)
            return AppError::msg(fmt::format(
                "The data in {} is in use by another Larkspire window. Close that window first, or start Larkspire "
                "with another data directory (LARKSPIRE_DATA_DIR).",
                data_dir.string()));
        return AppError::from_errno(errno);
    }
    return InstanceLock(std::move(fd));
}

} // namespace lk::app
