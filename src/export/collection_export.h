#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "db/sqlite.h"
#include "support/json.h"
#include "support/result.h"

namespace lk::exporting {

// A collection as a Postman v2.1.0 file's text, and the number of its
// WebSocket requests, which the format cannot hold and which are left out.
struct CollectionExport {
    std::string text;
    std::int64_t websocket_requests = 0;
};

// Each object starts from the Postman JSON kept with its row; what we model
// overwrites it. The caller holds the `Db` lock for the whole call.
Result<CollectionExport> build_collection_export(db::Connection& connection, std::string_view collection_id);

// The item objects of one parent (none: the top level), folders recursively.
// `used_ids` holds the item ids written so far; a repeated one is replaced.
Result<Json> postman_items_json(db::Connection& connection, std::string_view collection_id,
    const std::optional<std::string>& parent_id, std::set<std::string>& used_ids);

} // namespace lk::exporting
