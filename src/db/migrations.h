#pragma once

#include "db/sqlite.h"
#include "support/result.h"

namespace lk::db {

// The schema version this build writes.
inline constexpr int schema_version = 9;

// Runs every migration above the file's `user_version`, each in its own
// transaction. A file from a newer schema is refused.
VoidResult run_migrations(Connection& connection);
// The file's `user_version`.
Result<int> read_schema_version(Connection& connection);

} // namespace lk::db
