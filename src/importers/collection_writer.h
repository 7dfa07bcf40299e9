#pragma once

#include <optional>
#include <string>

#include "importers/importer.h"
#include "importers/postman_items.h"
#include "support/json.h"

namespace lk::importers {

// Stores one Postman collection document: a new collection with its item tree,
// or, by the merge mode, a plan for a stored collection it matches, or the
// user's decision applied to it.
VoidResult import_postman_collection(Importer& importer, const std::string& source, const Json& document);

// One element of an `item` array and everything below it, as rows of the collection.
VoidResult write_item_tree(Importer& importer, const std::string& collection_id,
    const std::optional<std::string>& parent_id, std::int64_t sort, const Json& element, const Place& parent_place,
    ItemCounts& counts);

// The document's JSON text without its root `item`, the other members in order;
// the items are not copied on the way.
std::string collection_raw_without_items(const Json& value);
// Trimmed and lower-cased: two names with one key are the same.
std::string name_key(std::string_view name);

} // namespace lk::importers
