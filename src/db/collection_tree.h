#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/collection_row.h"
#include "db/sqlite.h"
#include "documents/folder_data.h"
#include "documents/request_data.h"
#include "support/json.h"
#include "support/result.h"

namespace lk::db {

// A collection with the Postman sources of all its items: the stored side that
// re-reads of linked folders, merges and imports compare with.

struct TreeFolder {
    std::string id;
    std::vector<std::string> path; // folder names from the top, its own last
    std::string name;
    documents::FolderData data; // the default folder when the stored text does not read
    std::optional<Json> raw; // absent when NULL or not JSON
};

struct TreeRequest {
    std::string id;
    std::optional<std::string> parent_id;
    std::vector<std::string> path; // enclosing folder names from the top; empty at the top
    std::string name;
    documents::RequestData data; // the default request when the stored text does not read
    std::optional<Json> raw;
    std::vector<Json> responses; // postman_raw_responses of `raw`
};

struct CollectionTree {
    CollectionRow collection;
    std::optional<Json> raw;
    std::vector<TreeFolder> folders; // depth-first pre-order, siblings by sort
    std::vector<TreeRequest> requests; // the same order
};

// NotFound "collection {id}" without the collection. Rows not reachable from
// the top level through folders of the collection are left out. Equal sort
// values keep the database's order. The caller holds the `Db` lock (and a
// transaction when it needs one consistent picture).
Result<CollectionTree> load_items_with_raw(Connection& connection, std::string_view collection_id);

} // namespace lk::db
