#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "documents/folder_data.h"
#include "support/json_record.h"
#include "support/result.h"

namespace lk::db {

// The `environments` table. The caller holds the `Db` lock; no transaction is begun.

struct Environment {
    std::string id;
    std::string name;
    bool is_global = false;
    std::int64_t sort = 0;
    std::vector<documents::Variable> variables; // empty when the stored text does not read
    bool variables_readable = true;
};

// Maps a row of the columns id, name, is_global, sort, variables.
Environment environment_from_row(const Statement& row);
// {"id","name","isGlobal","sort","variables"}, all always.
void write_environment(const Environment& environment, std::string& out);

// NotFound "environment {id}" when no row has the id.
Result<Environment> load_environment(Connection& connection, std::string_view id);
// Writes name, variables and updated_at and gives the row as stored. Refuses to
// write over a stored variable list that does not read (the page saw it empty).
Result<Environment> update_environment(Connection& connection, std::string_view id, std::string_view name,
    const std::vector<documents::Variable>& variables);

// A new environment (not global) after every other one, as stored.
Result<Environment> insert_environment(
    Connection& connection, std::string_view name, const std::vector<documents::Variable>& variables);
// Deletes the environment; the global one is never deleted.
VoidResult delete_environment(Connection& connection, std::string_view id);

// The variables alone, stamped `updated_at`; a stored list that does not read is left unchanged.
VoidResult update_environment_variables(Connection& connection, std::string_view id,
    const std::vector<documents::Variable>& variables, std::int64_t updated_at);

} // namespace lk::db

namespace lk {

LK_JSON_CODEC(db::Environment);

} // namespace lk
