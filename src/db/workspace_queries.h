#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/collection_row.h"
#include "db/environment_store.h"
#include "db/item_store.h"
#include "db/sqlite.h"
#include "support/json_record.h"
#include "support/result.h"

namespace lk::db {

// The whole workspace in one read: every collection, every item of every
// collection (flat, siblings of all collections interleaved by sort and
// created_at) and every environment, the global one first. The caller holds
// the `Db` lock; no transaction is needed since every writer takes that lock.
struct Workspace {
    std::vector<CollectionRow> collections;
    std::vector<ItemRow> items;
    std::vector<Environment> environments;
};

Result<Workspace> load_workspace_rows(Connection& connection);
Result<std::vector<ItemRow>> load_item_rows(Connection& connection);
Result<std::vector<Environment>> load_environment_rows(Connection& connection);

// {"collections":[...],"items":[...],"environments":[...]} appended to `out`.
void write_workspace(const Workspace& workspace, std::string& out);
// A JSON array of item rows appended to `out`.
void write_item_rows(const std::vector<ItemRow>& items, std::string& out);

// Refuses a parent that exists but is not a folder of the collection:
// "The parent must be a folder of the same collection". A parent id that names
// no row is left to the foreign keys of the insert.
VoidResult check_parent_folder(
    Connection& connection, std::string_view collection_id, const std::optional<std::string>& parent_id);

// A new folder with the default document after its siblings, as its row.
Result<ItemRow> insert_folder(Connection& connection, std::string_view collection_id,
    const std::optional<std::string>& parent_id, std::string_view name);
// A new request with `data` after its siblings, as its row; the parent is checked as above.
Result<ItemRow> insert_request(Connection& connection, std::string_view collection_id,
    const std::optional<std::string>& parent_id, std::string_view name, const documents::RequestData& data);

} // namespace lk::db

namespace lk {

LK_JSON_CODEC(db::Workspace);

} // namespace lk
