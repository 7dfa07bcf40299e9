#pragma once

#include <filesystem>
#include <string_view>

#include "support/message.h"
#include "backup/backup_records.h"
#include "db/database.h"
#include "support/result.h"

namespace lk::backup {

// Checks a database taken out of an archive before anything runs on it: it is
// an SQLite file that passes the integrity check, its schema version is one
// this build knows, and its tables, indexes, triggers and views are exactly
// those the migrations make at that version (a crafted file cannot bring its
// own triggers or views into the live database).
VoidResult check_backup_copy(const std::filesystem::path& copy, std::string_view manifest_version, Lang lang);

// The migrated copy must hold what its manifest counted, no row whose parent is
// missing and at most one global environment; else the damaged-backup text.
VoidResult check_copy_contents(db::Connection& connection, const Counts& counted, Lang lang);

// Rebuilds the copy with the page size of the live database, which SQLite's
// online backup needs to write into a database in WAL mode.
VoidResult match_page_size(db::Db& live, const std::filesystem::path& copy);

} // namespace lk::backup
