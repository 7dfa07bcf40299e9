#pragma once

#include <cstdint>

#include "documents/folder_data.h"
#include "documents/request_data.h"
#include "importers/importer.h"
#include "support/json.h"

namespace lk::importers {

// The counters of one collection's item tree.
struct ItemCounts {
    std::uint64_t folders = 0;
    std::uint64_t requests = 0;
    std::uint64_t file_references = 0;
};

// A JSON value as text: a string as it is, null or absent empty, anything else compact JSON.
std::string json_text(const Json* value);
// The same trimmed of Unicode white space; none when nothing is left.
std::optional<std::string> json_text_trimmed(const Json* value);
const Json* json_member(const Json& object, std::string_view key);

// One Postman v2.0/v2.1 request item as a stored request document. Local files the
// item names (file bodies, form-data files) stay paths: each one is counted and
// named in a warning at the item's place; nothing is read.
documents::RequestData postman_item_to_request(Importer& importer, const Json& item, const Place& place,
    ItemCounts& counts);
documents::CollectionData postman_collection_data(const Json& collection);
documents::FolderData postman_folder_data(const Json& folder);
// Postman collection variables or environment values as variables.
std::vector<documents::Variable> postman_variables(const Json* list);

} // namespace lk::importers
