#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <tuple>

#include "db/sqlite.h"
#include "support/result.h"

namespace lk::db {

// Work on a database file as a whole: copies, their checks and their layout on
// disk. The backups use them on copies of the store and on files from elsewhere.

// A consistent copy of the connection's database in a new file at `path`.
VoidResult vacuum_into(Connection& connection, const std::string& path);
// Rebuilds the file, dropping its free pages.
VoidResult vacuum(Connection& connection);
// A rollback journal instead of WAL, so that the file alone holds every page.
VoidResult use_rollback_journal(Connection& connection);
// Deleted content is overwritten with zeros instead of left in free pages.
VoidResult use_secure_delete(Connection& connection);
Result<std::int64_t> page_size(Connection& connection);
// Rebuilds the file with pages of `bytes` (a rollback journal from then on). A
// size SQLite does not take leaves the pages as they were.
VoidResult rebuild_with_page_size(Connection& connection, std::int64_t bytes);

// Nothing in the file may change its own schema or call functions with side
// effects: for a file that came from elsewhere.
void distrust_contents(Connection& connection);
// True when SQLite's integrity check finds nothing wrong.
Result<bool> passes_integrity_check(Connection& connection);
Result<bool> has_foreign_key_violations(Connection& connection);

// type, name, tbl_name and sql (empty when NULL) of one row of sqlite_schema.
using SchemaObject = std::tuple<std::string, std::string, std::string, std::string>;
// What the schema defines, without the statistics tables SQLite may add itself.
Result<std::set<SchemaObject>> schema_objects(Connection& connection);

// Writes every page of `source` over `destination` in one go (SQLite's online
// backup), waiting briefly for a busy destination. A failure part way leaves
// the destination as it was.
VoidResult copy_database(Connection& source, Connection& destination);

} // namespace lk::db
