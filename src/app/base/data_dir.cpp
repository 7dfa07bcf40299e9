/*
 * Finds the data folder from the environment, looking again on each call, and creates folders on
 * request. When nothing is found data_dir() gives an empty path, which create_private_dirs refuses
 * with an error.
 */
#include "app/base/data_dir.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

#include <fmt/format.h>

namespace lk::app {

std::optional<std::filesystem::path> find_data_dir()
{
    if (const char* given = std::getenv("LARKSPIRE_DATA_DIR"))
        return std::filesystem::path(given);
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG specification asks, and HOME is tried next.
    if (xdg && *xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / application_identifier;
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::filesystem::path(home) / ".local" / "share" / application_identifier;
    return std::nullopt;
}

std::filesystem::path data_dir() { return find_data_dir().value_or(std::filesystem::path()); }

VoidResult create_private_dirs(const std::filesystem::path& path)
{
    if (path.empty())
        return AppError::io("No such file or directory (os error 2)");
    std::filesystem::path partial;
    for (const auto& part : path) {
        partial /= part;
        // Parts that exist already are passed over and keep their permissions. A plain file gives
        // EEXIST too, hence the directory check after the loop.
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return AppError::from_errno(errno);
    }
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0)
        return AppError::from_errno(errno);
    if (!S_ISDIR(info.st_mode))
        return AppError::io(fmt::format("{} is not a directory", path.string()));
    return {};
}

} // namespace lk::app
