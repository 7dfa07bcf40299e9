#pragma once

#include <filesystem>
#include <optional>

#include "support/result.h"

namespace lk::app {

inline constexpr const char* application_identifier = "dev.larkspire.Larkspire";

// `LARKSPIRE_DATA_DIR` as given, else $XDG_DATA_HOME (or ~/.local/share) joined
// with the application identifier; none when neither can be found.
std::optional<std::filesystem::path> find_data_dir();
// The same, as an empty path when none can be found.
std::filesystem::path data_dir();
// Creates the folder with its missing parents; new folders are private to the user.
VoidResult create_private_dirs(const std::filesystem::path& path);

} // namespace lk::app

namespace lk::app {

// The default folder of backups: the data directory joined with "Backups".
inline std::filesystem::path default_backup_dir() { return data_dir() / "Backups"; }

} // namespace lk::app
