/*
 * Reads and writes the rows of collections and items, turning stored document text into typed data
 * and back. Columns are read by position, so a SELECT and the code that reads it must change
 * together. Document updates go through update_readable, which refuses to overwrite a text that
 * does not parse; the versions that return a row call the matching update and then load the row
 * again. Nothing here begins a transaction, so a call that runs several statements depends on its
 * caller to make them one unit.
 */
#include "db/item_store.h"

#include "db/ordered_insert.h"
#include "documents/stored_document.h"
#include "support/clock.h"
#include "support/uuid.h"

namespace lk::db {

// A folder's auth and scripts come from its document without reading the whole
// of it. json_valid keeps one damaged folder text from failing the whole listing.
const char* const item_columns =
    "id, collection_id, parent_id, kind, name, sort, method, url,\n"
    "CASE WHEN kind = 'folder' AND json_valid(data) THEN json_extract(data, '$.auth') END,\n"
    "CASE WHEN kind = 'folder' AND json_valid(data) THEN json_extract(data, '$.scripts') END";

namespace {

// The stored document text of one row, or none when there is no such row.
Result<std::optional<std::string>> stored_text(Connection& connection, const char* sql, std::string_view id)
{
    // The SQL must take the id as ?1 and give the text in column 0. The optional keeps a missing
    // row apart from a row with an empty text.
    auto statement = TRY(Statement::prepare(connection, sql));
    statement.bind(1, id);
    if (!TRY(statement.step()))
        return std::optional<std::string>();
    return std::optional<std::string>(statement.text(0));
}

// Where a kind of document is kept and how its stored text is read.
struct DocumentColumn {
    // The word for the kind of document in error messages, as in "request" followed by the id.
    const char* what;
    // Reads the stored text by id; for items it also tests the kind, so the id of a folder counts
    // as missing when a request is asked for.
    const char* select;
    // Parses the text and keeps only the reason it does not read; none means the document is
    // readable. It is a plain function pointer, so the lambdas given to it cannot capture
    // anything.
    std::optional<JsonError> (*failure)(const std::string& text);
};

const DocumentColumn request_column {"request", "SELECT data FROM items WHERE id = ?1 AND kind = 'request'",
    [](const std::string& text) { return documents::load_request_data(text).failure; }};
const DocumentColumn folder_column {"folder", "SELECT data FROM items WHERE id = ?1 AND kind = 'folder'",
    [](const std::string& text) { return documents::load_folder_data(text).failure; }};
const DocumentColumn collection_column {"collection", "SELECT data FROM collections WHERE id = ?1",
    [](const std::string& text) { return documents::load_collection_data(text).failure; }};

// Runs the update of one row whose stored document reads: a document that does
// not read is never replaced by one the page made from its stand-in.
template <typename Bind>
VoidResult update_readable(
    Connection& connection, const DocumentColumn& column, std::string_view id, const char* update, Bind bind)
{
    // The stored text is judged before anything is written: a missing row and an unreadable
    // document each return their own error and leave the row as it was.
    auto stored = TRY(stored_text(connection, column.select, id));
    if (!stored)
        return AppError::not_found(std::string(column.what) + " " + std::string(id));
    if (auto failure = column.failure(*stored))
        return unreadable_document(column.what, id, *failure);
    auto statement = TRY(Statement::prepare(connection, update));
    // ?1 is bound here for every update; the callback has to fill the parameters from ?2 on.
    statement.bind(1, id);
    bind(statement);
    TRY(statement.run());
    // SQLite counts a matched row as changed even when its new values equal the old ones, so zero
    // means that no row matched, not that nothing differed.
    if (connection.changes() == 0)
        return AppError::not_found(std::string(column.what) + " " + std::string(id));
    return {};
}

} // namespace

// The message says that the document was left unchanged, so return this error only where nothing
// has been written yet.
AppError unreadable_document(std::string_view what, std::string_view id, const JsonError& failure)
{
    return AppError::msg("The stored " + std::string(what) + " " + std::string(id) + " cannot be read (" +
        failure.display() + "); it was left unchanged so that nothing of it is lost");
}

// Needs a row selected with item_columns, since the indexes follow that order.
ItemRow item_row_from_row(const Statement& row)
{
    ItemRow item {
        .id = row.text(0),
        .collection_id = row.text(1),
        .parent_id = row.optional_text(2),
        .kind = row.text(3),
        .name = row.text(4),
        .sort = row.int64(5),
        .method = row.optional_text(6),
        .url = row.optional_text(7),
    };
    // Columns 8 and 9 are NULL for requests, for folders whose text is not valid JSON and for
    // folders without the field; auth and scripts then stay at their defaults. Otherwise
    // json_extract gives an object as JSON text, which the loaders parse.
    if (auto auth = row.optional_text(8))
        item.auth = documents::load_auth(*auth).value;
    if (auto scripts = row.optional_text(9))
        item.scripts = documents::load_scripts(*scripts).value;
    return item;
}

Result<CollectionRow> load_collection(Connection& connection, std::string_view id)
{
    auto statement = TRY(Statement::prepare(connection, "SELECT id, name, sort, data FROM collections WHERE id = ?1"));
    statement.bind(1, id);
    if (!TRY(statement.step()))
        return AppError::not_found("collection " + std::string(id));
    return collection_from_row(statement);
}

// The name passed here always replaces the stored one, while update_collection_document keeps it
// when given none. Loading the row afterwards answers what is stored, not an echo of the
// arguments.
Result<CollectionRow> update_collection(
    Connection& connection, std::string_view id, std::string_view name, const documents::CollectionData& data)
{
    TRY(update_collection_document(connection, id, name, data, now_unix_ms()));
    return load_collection(connection, id);
}

Result<ItemRow> load_item(Connection& connection, std::string_view id)
{
    auto statement = TRY(
        Statement::prepare(connection, std::string("SELECT ") + item_columns + " FROM items WHERE id = ?1"));
    statement.bind(1, id);
    if (!TRY(statement.step()))
        return AppError::not_found("item " + std::string(id));
    return item_row_from_row(statement);
}

Result<std::vector<std::pair<std::string, std::string>>> child_items(
    Connection& connection, std::string_view collection_id, const std::optional<std::string>& parent_id)
{
    // An absent parent binds as NULL, which IS matches, so the same statement serves the top level
    // and a folder.
    auto statement = TRY(Statement::prepare(connection,
        "SELECT id, kind FROM items WHERE collection_id = ?1 AND parent_id IS ?2 ORDER BY sort, created_at"));
    statement.bind(1, collection_id).bind(2, parent_id);
    std::vector<std::pair<std::string, std::string>> children;
    while (TRY(statement.step()))
        children.emplace_back(statement.text(0), statement.text(1));
    return children;
}

// The update tests the kind, so the id of a request fails as a missing folder before load_item is
// reached.
Result<ItemRow> update_folder_row(
    Connection& connection, std::string_view id, std::string_view name, const documents::FolderData& data)
{
    TRY(update_folder_document(connection, id, name, data, now_unix_ms()));
    return load_item(connection, id);
}

Result<ItemRow> update_request_row(
    Connection& connection, std::string_view id, std::string_view name, const documents::RequestData& data)
{
    TRY(update_request_document(connection, id, name, data, now_unix_ms()));
    return load_item(connection, id);
}

Result<std::string> insert_item(Connection& connection, const NewItem& item)
{
    std::string id = new_uuid_v4();
    auto now = now_unix_ms();
    // A given sort is taken as it is and no sibling moves, so a caller that places an item between
    // others must make room first. Without one, the item goes last under its parent.
    std::int64_t sort = item.sort ? *item.sort : TRY(next_item_sort(connection, item.collection_id, item.parent_id));
    auto statement = TRY(Statement::prepare_kept(connection,
        "INSERT INTO items (id, collection_id, parent_id, kind, name, sort, method, url, data, postman_raw, "
        "created_at, updated_at)\n"
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?11)"));
    statement.bind(1, id).bind(2, item.collection_id).bind(3, item.parent_id).bind(4, item.kind).bind(5, item.name);
    // The documents are the row's large values: bound where they lie, for the one run.
    statement.bind(6, sort).bind(7, item.method).bind(8, item.url).bind_borrowed(9, item.data);
    // A borrowed bind needs a value to point to, so an absent source is bound as NULL explicitly.
    if (item.postman_raw)
        statement.bind_borrowed(10, *item.postman_raw);
    else
        statement.bind_null(10);
    statement.bind(11, now);
    TRY(statement.run());
    return id;
}

// One past the largest sort under the parent: siblings at 0, 1 and 4 give 5, and an empty level
// gives 0 through the COALESCE. Gaps are not filled. The aggregate gives a row in either case, so
// the step's answer is not looked at.
Result<std::int64_t> next_item_sort(
    Connection& connection, std::string_view collection_id, const std::optional<std::string>& parent_id)
{
    auto statement = TRY(Statement::prepare_kept(
        connection, "SELECT COALESCE(MAX(sort), -1) + 1 FROM items WHERE collection_id = ?1 AND parent_id IS ?2"));
    statement.bind(1, collection_id).bind(2, parent_id);
    TRY(statement.step());
    return statement.int64(0);
}

Result<RequestRow> load_request_row(Connection& connection, std::string_view id)
{
    // The number of examples is the sum of two places: the response array of the kept Postman
    // source and the examples table, so 2 and 3 give 5. An absent or malformed source falls to
    // ELSE 0, and a valid one without the array gives NULL, which COALESCE turns into 0.
    auto statement = TRY(Statement::prepare(connection,
        "SELECT id, collection_id, parent_id, name, data,\n"
        "CASE WHEN json_valid(postman_raw) THEN COALESCE(json_array_length(postman_raw, '$.response'), 0) ELSE 0 END\n"
        "+ (SELECT count(*) FROM examples WHERE item_id = items.id)\n"
        "FROM items WHERE id = ?1 AND kind = 'request'"));
    statement.bind(1, id);
    if (!TRY(statement.step()))
        return AppError::not_found("request " + std::string(id));
    // A document that does not parse does not fail the load. The row comes back with data_readable
    // false, and callers have to look at that before they treat data as what was stored.
    auto document = documents::load_request_data(statement.text(4));
    RequestRow row {
        .id = statement.text(0),
        .collection_id = statement.text(1),
        .parent_id = statement.optional_text(2),
        .name = statement.text(3),
        .data = std::move(document.value),
        .data_readable = document.readable(),
    };
    // Set after the document is parsed, so that the count from the query wins over whatever the
    // parsed data holds.
    row.data.examples = static_cast<std::uint32_t>(statement.int64(5));
    return row;
}

// The id of a request is reported as a missing folder, since the kind is part of the search. As
// with requests, an unreadable document is marked and not refused.
Result<FolderRow> load_folder(Connection& connection, std::string_view id)
{
    auto statement = TRY(Statement::prepare(
        connection, "SELECT id, collection_id, parent_id, name, data FROM items WHERE id = ?1 AND kind = 'folder'"));
    statement.bind(1, id);
    if (!TRY(statement.step()))
        return AppError::not_found("folder " + std::string(id));
    auto document = documents::load_folder_data(statement.text(4));
    return FolderRow {
        .id = statement.text(0),
        .collection_id = statement.text(1),
        .parent_id = statement.optional_text(2),
        .name = statement.text(3),
        .data = std::move(document.value),
        .data_readable = document.readable(),
    };
}

// Loads the folders one by one, so the names come in the order of the ids and a repeated id
// repeats its name. The first missing folder fails the whole call.
Result<std::vector<std::string>> load_folder_names(Connection& connection, const std::vector<std::string>& ids)
{
    std::vector<std::string> names;
    names.reserve(ids.size());
    for (const auto& id : ids)
        names.push_back(TRY(load_folder(connection, id)).name);
    return names;
}

Result<std::int64_t> execute_with_id(Connection& connection, std::string_view sql, std::string_view id)
{
    auto statement = TRY(Statement::prepare(connection, sql));
    // SQLite treats an unbound parameter as NULL, so a statement with more than one would run with
    // a value nobody gave. The count is checked before anything runs.
    if (statement.parameter_count() != 1)
        return AppError::db(
            "Wrong number of parameters passed to query. Got 1, needed " + std::to_string(statement.parameter_count()));
    statement.bind(1, id);
    TRY(statement.run());
    // The count belongs to the latest INSERT, UPDATE or DELETE, so it answers for this call only
    // when the SQL is one of these.
    return connection.changes();
}

// Leaves the document alone, so a row whose document does not read can still be renamed. For items
// it serves folders and requests alike. An unknown id changes nothing and is not an error.
VoidResult rename_row(Connection& connection, NamedRows table, std::string_view id, std::string_view name)
{
    auto statement = TRY(Statement::prepare(connection,
        table == NamedRows::Collections ? "UPDATE collections SET name = ?2, updated_at = ?3 WHERE id = ?1"
                                        : "UPDATE items SET name = ?2, updated_at = ?3 WHERE id = ?1"));
    statement.bind(1, id).bind(2, name).bind(3, now_unix_ms());
    return statement.run();
}

// The number of deleted rows is dropped, so deleting an id that does not exist succeeds.
VoidResult delete_row(Connection& connection, NamedRows table, std::string_view id)
{
    TRY(execute_with_id(connection,
        table == NamedRows::Collections ? "DELETE FROM collections WHERE id = ?1" : "DELETE FROM items WHERE id = ?1",
        id));
    return {};
}

// The place in the list becomes the sort: c, a, b get 0, 1 and 2. A collection not in the list
// keeps its old sort, an unknown id updates nothing, and an id given twice ends with its later
// place.
VoidResult reorder_collections(Connection& connection, const std::vector<std::string>& ids)
{
    auto statement = TRY(Statement::prepare(connection, "UPDATE collections SET sort = ?2 WHERE id = ?1"));
    for (std::size_t position = 0; position < ids.size(); ++position) {
        statement.bind(1, ids[position]).bind(2, static_cast<std::int64_t>(position));
        TRY(statement.run());
        TRY(statement.reset());
    }
    return {};
}

// Leaves the sort and the new id to insert_after_last and reads the row back by that id.
Result<CollectionRow> insert_collection(
    Connection& connection, std::string_view name, const documents::CollectionData& data)
{
    auto id = TRY(
        insert_after_last(connection, OrderedTable::Collections, name, documents::write_collection_data(data)));
    return load_collection(connection, id);
}

Result<std::vector<std::string>> collection_request_ids(Connection& connection, std::string_view collection_id)
{
    // There is no ORDER BY, so callers must not take the order of the ids for the order in the
    // tree.
    auto statement = TRY(
        Statement::prepare(connection, "SELECT id FROM items WHERE collection_id = ?1 AND kind = 'request'"));
    statement.bind(1, collection_id);
    std::vector<std::string> ids;
    while (TRY(statement.step()))
        ids.push_back(statement.text(0));
    return ids;
}

// The kind goes with each text because it tells which loader can read it; the texts are handed on
// unparsed and in no promised order.
Result<std::vector<std::pair<std::string, std::string>>> collection_item_documents(
    Connection& connection, std::string_view collection_id)
{
    auto statement = TRY(Statement::prepare(connection, "SELECT kind, data FROM items WHERE collection_id = ?1"));
    statement.bind(1, collection_id);
    std::vector<std::pair<std::string, std::string>> documents;
    while (TRY(statement.step()))
        documents.emplace_back(statement.text(0), statement.text(1));
    return documents;
}

Result<std::int64_t> count_websocket_requests(Connection& connection, std::string_view collection_id)
{
    // A request without a protocol field gives NULL in the comparison and is not counted.
    auto statement = TRY(Statement::prepare(connection,
        "SELECT COUNT(*) FROM items WHERE collection_id = ?1 AND kind = 'request' "
        "AND json_extract(data, '$.protocol') = 'websocket'"));
    statement.bind(1, collection_id);
    TRY(statement.step());
    return statement.int64(0);
}

// The names are bound as one JSON array that json_each unpacks, so the statement is the same for
// every number of names, and an empty list matches nothing. When several folders match, the lowest
// sort wins, not the first name in the list.
Result<std::optional<std::string>> find_top_level_folder(
    Connection& connection, std::string_view collection_id, const std::vector<std::string>& names)
{
    auto statement = TRY(Statement::prepare(connection,
        "SELECT id FROM items WHERE collection_id = ?1 AND parent_id IS NULL AND kind = 'folder' "
        "AND name IN (SELECT value FROM json_each(?2)) ORDER BY sort LIMIT 1"));
    statement.bind(1, collection_id).bind(2, write_json(Json(names)));
    if (!TRY(statement.step()))
        return std::optional<std::string>();
    return std::optional<std::string>(statement.text(0));
}

Result<ItemRecords> load_item_records(Connection& connection, const std::optional<std::string>& collection_id)
{
    // A NULL ?1 makes the first test true for every row, so one statement serves a single
    // collection and all of them. Sorting runs across all parents at once: siblings come in order,
    // but a child may come before its folder, so a tree has to be built through parent_id.
    auto statement = TRY(Statement::prepare(connection,
        "SELECT id, collection_id, parent_id, name, kind, data,\n"
        "             CASE WHEN kind = 'request' AND json_valid(postman_raw) THEN "
        "COALESCE(json_array_length(postman_raw, '$.response'), 0) ELSE 0 END\n"
        "             + (SELECT count(*) FROM examples WHERE item_id = items.id)\n"
        "         FROM items WHERE ?1 IS NULL OR collection_id = ?1 ORDER BY sort, created_at"));
    statement.bind(1, collection_id);
    ItemRecords records;
    while (TRY(statement.step())) {
        // Every kind other than "folder" is read as a request.
        if (statement.text(4) == "folder") {
            auto document = documents::load_folder_data(statement.text(5));
            records.folders.push_back(FolderRow {
                .id = statement.text(0),
                .collection_id = statement.text(1),
                .parent_id = statement.optional_text(2),
                .name = statement.text(3),
                .data = std::move(document.value),
                .data_readable = document.readable(),
            });
        } else {
            auto document = documents::load_request_data(statement.text(5));
            RequestRow row {
                .id = statement.text(0),
                .collection_id = statement.text(1),
                .parent_id = statement.optional_text(2),
                .name = statement.text(3),
                .data = std::move(document.value),
                .data_readable = document.readable(),
            };
            row.data.examples = static_cast<std::uint32_t>(statement.int64(6));
            records.requests.push_back(std::move(row));
        }
    }
    return records;
}

// method and url also have columns of their own, which item listings read without opening the
// document. They are written from the same data in the same statement, so the columns and the
// document cannot drift apart here.
VoidResult update_request_document(Connection& connection, std::string_view id, std::optional<std::string_view> name,
    const documents::RequestData& data, std::int64_t updated_at)
{
    return update_readable(connection, request_column, id,
        "UPDATE items SET name = COALESCE(?2, name), method = ?3, url = ?4, data = ?5, updated_at = ?6 "
        "WHERE id = ?1 AND kind = 'request'",
        [&](Statement& statement) {
            statement.bind(2, name); // none: NULL keeps the stored name
            statement.bind(3, data.method).bind(4, data.url);
            statement.bind(5, documents::write_request_data(data)).bind(6, updated_at);
        });
}

// The time comes from the caller and is stored as given; update_folder_row passes the current
// time. An absent name binds as NULL, so the row keeps its name.
VoidResult update_folder_document(Connection& connection, std::string_view id, std::optional<std::string_view> name,
    const documents::FolderData& data, std::int64_t updated_at)
{
    return update_readable(connection, folder_column, id,
        "UPDATE items SET name = COALESCE(?2, name), data = ?3, updated_at = ?4 WHERE id = ?1 AND kind = 'folder'",
        [&](Statement& statement) {
            statement.bind(2, name);
            statement.bind(3, documents::write_folder_data(data)).bind(4, updated_at);
        });
}

// Has no kind to test, since collections have their own table; the id alone picks the row.
VoidResult update_collection_document(Connection& connection, std::string_view id, std::optional<std::string_view> name,
    const documents::CollectionData& data, std::int64_t updated_at)
{
    return update_readable(connection, collection_column, id,
        "UPDATE collections SET name = COALESCE(?2, name), data = ?3, updated_at = ?4 WHERE id = ?1",
        [&](Statement& statement) {
            statement.bind(2, name);
            statement.bind(3, documents::write_collection_data(data)).bind(4, updated_at);
        });
}

} // namespace lk::db
