#pragma once

#include <cstdint>

#include "db/sqlite.h"
#include "support/result.h"

namespace lk::db {

// How many rows the main tables hold: what a backup's manifest records and a
// restore checks its copy against.
struct TableCounts {
    std::int64_t collections = 0;
    std::int64_t requests = 0;
    std::int64_t environments = 0; // the global one aside
    std::int64_t global_environments = 0;
    std::int64_t history = 0;
    std::int64_t cookies = 0;
};

Result<TableCounts> load_table_counts(Connection& connection);

} // namespace lk::db
