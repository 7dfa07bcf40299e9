#pragma once

#include <string>
#include <string_view>

#include "db/sqlite.h"
#include "support/result.h"

namespace lk::db {

// The tables whose rows the user orders as one list.
enum class OrderedTable { Collections, Environments };

// Inserts a row after every other row of its table with a new UUID v4 id, its name and
// its document (a collection's data, an environment's variables), created and updated
// now; the rest of its columns take their defaults (an environment is not global).
// Gives the id. The caller holds the `Db` lock.
Result<std::string> insert_after_last(
    Connection& connection, OrderedTable table, std::string_view name, std::string_view document);

} // namespace lk::db
