#pragma once

#include <filesystem>
#include <string_view>

#include "support/message.h"
#include "support/result.h"

namespace lk::backup {

// Checks a database taken out of an archive before anything runs on it: it is
// an SQLite file that passes the integrity check, its schema version is one
// this build knows, and its tables, indexes, triggers and views are exactly
// those the migrations make at that version (a crafted file cannot bring its
// own triggers or views into the live database).
VoidResult check_backup_copy(const std::filesystem::path& copy, std::string_view manifest_version, Lang lang);

} // namespace lk::backup
