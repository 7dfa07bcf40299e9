/*
 * Loads a collection with its folders, requests and parsed Postman sources into flat lists. The
 * collection is read first, so an unknown id ends the load there; its source and the item rows
 * follow. A recursive walk then fills both lists, sharing one path vector.
 */
#include "db/collection_tree.h"

#include "db/item_groups.h"
#include "db/item_store.h"
#include "db/postman_raw_store.h"
#include "documents/stored_document.h"

namespace lk::db {

namespace {

// Text that is not JSON ends like NULL, so a broken source does not fail the whole load.
std::optional<Json> parse_raw(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    auto parsed = parse_json(*text);
    if (parsed.is_error())
        return std::nullopt;
    return parsed.release_value();
}

void build_collection_tree(const ItemGroups& groups, const std::optional<std::string>& parent,
    std::vector<std::string>& path, CollectionTree& tree)
{
    for (auto index : groups.children(parent)) {
        const auto& row = groups.rows()[index];
        auto raw = parse_raw(row.postman_raw);
        if (row.kind == "folder") {
            // Pushed before the folder is recorded, so that its own name ends its path, and popped
            // after its children. "Auth" inside "API" gets the path API, Auth, and so does a
            // request directly in it.
            path.push_back(row.name);
            tree.folders.push_back(
                TreeFolder {row.id, path, row.name, documents::load_folder_data(row.data).value, std::move(raw)});
            build_collection_tree(groups, row.id, path, tree);
            path.pop_back();
            continue;
        }
        // Read while `raw` is still whole: the next statement moves it into the request.
        auto responses = raw ? postman_raw_responses(*raw) : std::vector<Json>();
        tree.requests.push_back(TreeRequest {row.id, row.parent_id, path, row.name,
            documents::load_request_data(row.data).value, std::move(raw), std::move(responses)});
    }
}

} // namespace

Result<CollectionTree> load_items_with_raw(Connection& connection, std::string_view collection_id)
{
    CollectionTree tree {.collection = TRY(load_collection(connection, collection_id))};
    tree.raw = parse_raw(TRY(load_postman_raw(connection, RawTable::Collections, collection_id)));
    auto groups = TRY(ItemGroups::load(connection, collection_id));
    std::vector<std::string> path;
    build_collection_tree(groups, std::nullopt, path, tree);
    return tree;
}

} // namespace lk::db
