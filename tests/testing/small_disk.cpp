/*
 * Mounts a size-limited tmpfs over a temporary folder, so that tests can run out of space; one
 * file takes up the room and its removal gives it back.
 */
#include "testing/small_disk.h"

#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace lk::testing {

SmallDisk::SmallDisk(std::size_t kib)
{
    auto options = "size=" + std::to_string(kib) + "k,mode=0700";
    m_mounted = ::mount("tmpfs", path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH works even while files are open. The destructor body runs before `m_folder` is
    // destroyed, so the mount goes before the folder.
    if (m_mounted)
        ::umount2(path().c_str(), MNT_DETACH);
}

void SmallDisk::fill()
{
    int fd = ::open((path() / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // The last partial page too.
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
}

void SmallDisk::empty() { std::filesystem::remove(path() / "filler"); }

} // namespace lk::testing
