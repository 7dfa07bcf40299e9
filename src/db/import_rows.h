#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/collection_row.h"
#include "db/environment_store.h"
#include "db/sqlite.h"
#include "documents/folder_data.h"
#include "support/result.h"

namespace lk::db {

// The rows an import writes and the searches that find what it matches. The
// caller holds the `Db` lock and the import's transaction.

// A new collection with a UUID v4 id, sort one past the largest.
Result<CollectionRow> insert_collection(Connection& connection, std::string_view name,
    const documents::CollectionData& data, const std::optional<std::string>& postman_id,
    const std::optional<std::string>& raw);
// A new non-global environment with a UUID v4 id, sort one past the largest.
Result<Environment> insert_environment(Connection& connection, std::string_view name,
    const std::vector<documents::Variable>& variables, const std::optional<std::string>& raw);

using IdName = std::pair<std::string, std::string>;
// Collections with the Postman id, the last updated first.
Result<std::vector<IdName>> collections_with_postman_id(Connection& connection, std::string_view postman_id);
// Every collection, the last updated first.
Result<std::vector<IdName>> collections_by_update(Connection& connection);
// Non-global environments whose kept source has the Postman id, the last updated first.
Result<std::vector<std::string>> environments_with_postman_id(Connection& connection, std::string_view postman_id);
// Non-global environments of the name, the last updated first.
Result<std::vector<std::string>> environments_named(Connection& connection, std::string_view name);
Result<Environment> load_global_environment(Connection& connection);

} // namespace lk::db
