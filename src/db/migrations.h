#pragma once

#include "db/sqlite.h"
#include "support/result.h"

namespace lk::db {

// The schema version this build writes.
inline constexpr int schema_version = 10;

// Runs every migration above the file's `user_version` up to `last`, each in
// its own transaction that also sets `user_version`. A file from a newer
// schema than this build's is refused.
VoidResult run_migrations(Connection& connection, int last = schema_version);
// The file's `user_version`.
Result<int> read_schema_version(Connection& connection);
// Fails, reading only, for a file this build must not write to: one of a newer
// schema, another program's database, or no database at all.
VoidResult refuse_unknown_database(Connection& connection);

} // namespace lk::db
