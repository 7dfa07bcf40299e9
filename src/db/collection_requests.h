#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "documents/request_data.h"
#include "support/json.h"
#include "support/result.h"

namespace lk::db {

// One request of a collection as the comparisons and duplicate searches see it.
struct CollectionRequest {
    std::string id;
    std::string name;
    std::string location; // enclosing folder names from the top, joined with " › "; empty at the top
    documents::RequestData data; // the default request when the stored text does not read
    std::vector<Json> examples; // the responses kept in its Postman source
};

// Every request of the collection in tree order: depth first, by sort within a
// folder. Rows not reachable from the top level through folders are left out.
// A collection id without a collection gives an empty list. The caller holds the `Db` lock.
Result<std::vector<CollectionRequest>> load_collection_requests(Connection& connection, std::string_view collection_id);

} // namespace lk::db
