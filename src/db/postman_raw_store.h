#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "support/json.h"
#include "support/result.h"

namespace lk::db {

// The `postman_raw` column of items, collections and environments: the Postman
// JSON a row was imported from, kept as opaque text. The caller holds the `Db` lock.

enum class RawTable { Items, Collections, Environments };

// Writes the source; `updated_at` stays. A missing row changes nothing and is
// no error. Gives the number of changed rows.
Result<std::int64_t> set_postman_raw(Connection& connection, RawTable table, std::string_view id, std::string_view raw);
// The source text; none for a NULL column and for a missing row alike.
Result<std::optional<std::string>> load_postman_raw(Connection& connection, RawTable table, std::string_view id);

// For each item id in order, the string "id" member of its source, or none
// (no source, not JSON, not an object, no string "id").
Result<std::vector<std::optional<std::string>>> load_item_postman_ids(
    Connection& connection, const std::vector<std::string>& item_ids);

// The `postman_id` of every collection that has one.
Result<std::vector<std::string>> load_collection_postman_ids(Connection& connection);
// The "id" member of the source of every environment but the global one, as
// text; environments whose source is not JSON or has no "id" are left out.
Result<std::vector<std::string>> load_environment_postman_ids(Connection& connection);

// The saved responses of a Postman request item: the elements of its
// "response" array (empty unless `raw` is an object holding one), objects
// copied without "id" and without members whose key begins with "_postman".
std::vector<Json> postman_raw_responses(const Json& raw);
// The same for a source text; a text that is not JSON has no responses.
std::vector<Json> postman_raw_responses(const std::optional<std::string>& raw_text);

} // namespace lk::db
