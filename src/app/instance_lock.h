#pragma once

#include <filesystem>

#include "support/result.h"
#include "support/unique_fd.h"

namespace lk::app {

// The claim of one running program on a data directory: an exclusive flock on
// "larkspire.lock" inside it, held as long as this value lives. The lock file
// is opened close-on-exec, so a restart by exec gives it up and takes it anew.
class InstanceLock {
public:
    // Fails with a clear text when another program holds the directory.
    static Result<InstanceLock> acquire(const std::filesystem::path& data_dir);

private:
    explicit InstanceLock(UniqueFd fd) : m_fd(std::move(fd)) { }
    UniqueFd m_fd;
};

} // namespace lk::app
