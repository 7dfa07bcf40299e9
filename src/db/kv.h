#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.h"
#include "support/result.h"

namespace lk::db {

// The `kv` table. The caller holds the `Db` lock; no transaction is begun here.
Result<std::optional<std::string>> read_kv(Connection& connection, std::string_view key);
VoidResult write_kv(Connection& connection, std::string_view key, std::string_view value);
// Removing a key that is not there is no error.
VoidResult delete_kv(Connection& connection, std::string_view key);

} // namespace lk::db
