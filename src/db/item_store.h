#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/collection_row.h"
#include "db/sqlite.h"
#include "documents/auth.h"
#include "documents/folder_data.h"
#include "documents/request_data.h"
#include "support/json.h"
#include "support/json_record.h"
#include "support/result.h"

namespace lk::db {

// The rows of `items` (folders and requests) and `collections`. Every function
// takes the connection of `Db` whose lock the caller holds; none begins a
// transaction (callers that write several rows together begin one).
//
// Siblings are listed "ORDER BY sort, created_at". Not found is
// AppError::not_found("collection {id}" / "item {id}" / "folder {id}" / "request {id}").
//
// A stored document that does not read loads as its default (an empty GET
// request, a folder that inherits its auth, the default collection document).
// The updates refuse to write over such a document: the page only ever saw
// the stand-in, and saving it would destroy the original text.

// One folder or request as the tree shows it. For a folder `auth` and
// `scripts` come from its document (absent when the document has no such
// member) and `method`/`url` are absent; for a request the reverse.
struct ItemRow {
    std::string id;
    std::string collection_id;
    std::optional<std::string> parent_id;
    std::string kind;
    std::string name;
    std::int64_t sort = 0;
    std::optional<std::string> method;
    std::optional<std::string> url;
    std::optional<documents::Auth> auth;
    std::optional<documents::Scripts> scripts;
};

struct RequestRow {
    std::string id;
    std::string collection_id;
    std::optional<std::string> parent_id;
    std::string name;
    documents::RequestData data; // `examples` holds the request's count of saved examples
    bool data_readable = true; // false: `data` is the default standing in for an unreadable text
};

struct FolderRow {
    std::string id;
    std::string collection_id;
    std::optional<std::string> parent_id;
    std::string name;
    documents::FolderData data;
    bool data_readable = true;
};

struct NewItem {
    std::string collection_id;
    std::optional<std::string> parent_id;
    std::string kind; // "folder" or "request"
    std::string name;
    std::optional<std::int64_t> sort; // absent: after the last sibling
    std::optional<std::string> method;
    std::optional<std::string> url;
    std::string data; // the document as JSON text
    std::optional<std::string> postman_raw;
};

// The columns every statement that reads ItemRows selects, in this order.
extern const char* const item_columns;
// Maps a row selected with `item_columns`.
ItemRow item_row_from_row(const Statement& row);
// {"id","collectionId","parentId","kind","name","sort","method","url","auth","scripts"}, absent as null.
void write_item_row(const ItemRow& row, std::string& out);
Json item_row_json(const ItemRow& row);

Result<CollectionRow> load_collection(Connection& connection, std::string_view id);
Result<CollectionRow> update_collection(
    Connection& connection, std::string_view id, std::string_view name, const documents::CollectionData& data);

Result<ItemRow> load_item(Connection& connection, std::string_view id);
// (id, kind) of the children of a parent (absent: the top level), in sibling order.
Result<std::vector<std::pair<std::string, std::string>>> child_items(
    Connection& connection, std::string_view collection_id, const std::optional<std::string>& parent_id);
Result<ItemRow> update_folder_row(
    Connection& connection, std::string_view id, std::string_view name, const documents::FolderData& data);
// Also writes the document's method and url into the row's columns.
Result<ItemRow> update_request_row(
    Connection& connection, std::string_view id, std::string_view name, const documents::RequestData& data);

// Inserts with a new UUID v4 id and gives it. The schema's constraints apply;
// nothing else is checked.
Result<std::string> insert_item(Connection& connection, const NewItem& item);
// One more than the largest sort among the parent's children; 0 without children.
Result<std::int64_t> next_item_sort(
    Connection& connection, std::string_view collection_id, const std::optional<std::string>& parent_id);

// The request with its count of saved examples (kept Postman responses + rows of `examples`).
Result<RequestRow> load_request_row(Connection& connection, std::string_view id);
Result<FolderRow> load_folder(Connection& connection, std::string_view id);
// The names of the folders, in the order of the ids; the first failure (a missing folder) ends it.
Result<std::vector<std::string>> load_folder_names(Connection& connection, const std::vector<std::string>& ids);

// Runs a statement with exactly one parameter ?1 bound to `id`; gives the number of changed rows.
Result<std::int64_t> execute_with_id(Connection& connection, std::string_view sql, std::string_view id);

enum class NamedRows { Collections, Items };
// Renames the collection or item; an id without a row changes nothing.
VoidResult rename_row(Connection& connection, NamedRows table, std::string_view id, std::string_view name);
// Deletes the collection or item; the schema's cascades take what it holds. An id
// without a row changes nothing.
VoidResult delete_row(Connection& connection, NamedRows table, std::string_view id);
// Gives the collections their sort by their place in `ids`.
VoidResult reorder_collections(Connection& connection, const std::vector<std::string>& ids);
// A new collection after every other one, as its row.
Result<CollectionRow> insert_collection(
    Connection& connection, std::string_view name, const documents::CollectionData& data);
// The ids of a collection's requests.
Result<std::vector<std::string>> collection_request_ids(Connection& connection, std::string_view collection_id);
// The number of a collection's requests whose document has the WebSocket protocol.
Result<std::int64_t> count_websocket_requests(Connection& connection, std::string_view collection_id);
// The id of the first top-level folder of a collection (by sort) that has one of the names.
Result<std::optional<std::string>> find_top_level_folder(
    Connection& connection, std::string_view collection_id, const std::vector<std::string>& names);
// The kind and stored document text of every item of a collection.
Result<std::vector<std::pair<std::string, std::string>>> collection_item_documents(
    Connection& connection, std::string_view collection_id);

struct ItemRecords {
    std::vector<RequestRow> requests;
    std::vector<FolderRow> folders;
};
// Every request (with its count of saved examples) and folder of one
// collection, or of all of them, in sort, created_at order.
Result<ItemRecords> load_item_records(Connection& connection, const std::optional<std::string>& collection_id);

// The refusal to write over a stored document that does not read.
AppError unreadable_document(std::string_view what, std::string_view id, const JsonError& failure);
// The document of one row and its name (none keeps the stored name), stamped
// `updated_at`; a row whose stored document does not read is left as it is. The
// row updates above are these with the time of the call.
VoidResult update_request_document(Connection& connection, std::string_view id, std::optional<std::string_view> name,
    const documents::RequestData& data, std::int64_t updated_at);
VoidResult update_folder_document(Connection& connection, std::string_view id, std::optional<std::string_view> name,
    const documents::FolderData& data, std::int64_t updated_at);
VoidResult update_collection_document(Connection& connection, std::string_view id, std::optional<std::string_view> name,
    const documents::CollectionData& data, std::int64_t updated_at);

} // namespace lk::db

namespace lk {

// The tree's rows: {"id","collectionId","parentId","kind","name","sort","method","url","auth","scripts"}.
LK_JSON_CODEC(db::ItemRow);
// {"id","collectionId","parentId","name","data"}, the document whole.
LK_JSON_CODEC(db::RequestRow);
LK_JSON_CODEC(db::FolderRow);
// {"requests":[...],"folders":[...]}.
LK_JSON_CODEC(db::ItemRecords);

} // namespace lk
