#pragma once

#include <filesystem>

#include "support/result.h"

namespace lk::app {

// Makes the data directory 0700 and the database, its "-wal" and "-shm" and the
// window state 0600, creating "larkspire.db" as 0600 when it is missing (SQLite
// gives its "-wal" and "-shm" the mode of the database file). Links are not
// followed.
VoidResult make_data_files_private(const std::filesystem::path& data_dir);

} // namespace lk::app
