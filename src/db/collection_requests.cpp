/*
 * Flattens the item tree of a collection into a list of its requests. `ItemGroups` loads the rows,
 * then a recursive walk starts at the items without a parent, goes down into folders and appends
 * the requests it meets. One location string serves the whole walk.
 */
#include "db/collection_requests.h"

#include "db/item_groups.h"
#include "db/postman_raw_store.h"
#include "documents/stored_document.h"

namespace lk::db {

namespace {

constexpr std::string_view location_separator = " \u203a ";

void collect_request_rows(const ItemGroups& groups, const std::optional<std::string>& parent, std::string& location,
    std::vector<CollectionRequest>& out)
{
    for (auto index : groups.children(parent)) {
        const auto& row = groups.rows()[index];
        if (row.kind == "folder") {
            // The old length is kept to undo the append: inside "API" the folder "Users" makes
            // "API › Users", and the resize cuts it back to "API" for the next sibling.
            auto length = location.size();
            if (!location.empty())
                location += location_separator;
            location += row.name;
            collect_request_rows(groups, row.id, location, out);
            location.resize(length);
            continue;
        }
        out.push_back(CollectionRequest {row.id, row.name, location, documents::load_request_data(row.data).value,
            postman_raw_responses(row.postman_raw)});
    }
}

} // namespace

Result<std::vector<CollectionRequest>> load_collection_requests(Connection& connection, std::string_view collection_id)
{
    auto groups = TRY(ItemGroups::load(connection, collection_id));
    std::vector<CollectionRequest> requests;
    std::string location;
    collect_request_rows(groups, std::nullopt, location, requests);
    return requests;
}

} // namespace lk::db
