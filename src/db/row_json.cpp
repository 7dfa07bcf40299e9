// The JSON forms of the stores' rows as the page receives them: each row lists its
// fields once, and its text and value writers (and its reader) come from that list.

#include <array>

#include "db/collection_row.h"
#include "db/environment_store.h"
#include "db/history_queries.h"
#include "db/item_store.h"
#include "db/workspace_queries.h"

namespace lk::db {

namespace {

// The row as lists show it: it carries auth and scripts but no "data", which the request and
// folder rows below have. Entries without JsonPresence::Required are those that not every item
// has, such as parentId. The quoted keys are what the page sees, so renaming one breaks the page,
// while renaming a C++ member does not.
constexpr std::array item_row_fields {
    json_field<&ItemRow::id>("id", JsonPresence::Required),
    json_field<&ItemRow::collection_id>("collectionId", JsonPresence::Required),
    json_field<&ItemRow::parent_id>("parentId"),
    json_field<&ItemRow::kind>("kind", JsonPresence::Required),
    json_field<&ItemRow::name>("name", JsonPresence::Required),
    json_field<&ItemRow::sort>("sort", JsonPresence::Required),
    json_field<&ItemRow::method>("method"),
    json_field<&ItemRow::url>("url"),
    json_field<&ItemRow::auth>("auth"),
    json_field<&ItemRow::scripts>("scripts"),
};

// A request's or a folder's row with its whole document.
template <typename Row>
constexpr auto document_row_fields()
{
    // Requests and folders share these five members, so one template keeps their JSON alike; a
    // field added here must exist in both row types. There is no "kind" entry, since ItemRecords
    // already keeps the two in separate lists.
    return std::array {
        json_field<&Row::id>("id", JsonPresence::Required),
        json_field<&Row::collection_id>("collectionId", JsonPresence::Required),
        json_field<&Row::parent_id>("parentId"),
        json_field<&Row::name>("name", JsonPresence::Required),
        json_field<&Row::data>("data", JsonPresence::Required),
    };
}

// Member pointers belong to one type, so each row type needs its own instance of the list. The
// names also give the codecs below something to refer to.
constexpr auto request_row_fields = document_row_fields<RequestRow>();
constexpr auto folder_row_fields = document_row_fields<FolderRow>();

// Both lists are required, so a result with no folders still has its "folders" key.
constexpr std::array item_records_fields {
    json_field<&ItemRecords::requests>("requests", JsonPresence::Required),
    json_field<&ItemRecords::folders>("folders", JsonPresence::Required),
};

// Unlike the request and folder rows, a collection also gives its sort, and it has no parent to
// name.
constexpr std::array collection_row_fields {
    json_field<&CollectionRow::id>("id", JsonPresence::Required),
    json_field<&CollectionRow::name>("name", JsonPresence::Required),
    json_field<&CollectionRow::sort>("sort", JsonPresence::Required),
    json_field<&CollectionRow::data>("data", JsonPresence::Required),
};

// The variables travel under their own key, where the other documents use "data". The global
// environment has the same form as the rest and is told apart by isGlobal.
constexpr std::array environment_fields {
    json_field<&Environment::id>("id", JsonPresence::Required),
    json_field<&Environment::name>("name", JsonPresence::Required),
    json_field<&Environment::is_global>("isGlobal", JsonPresence::Required),
    json_field<&Environment::sort>("sort", JsonPresence::Required),
    json_field<&Environment::variables>("variables", JsonPresence::Required),
};

// The whole tree in one object; its three parts are written through the forms of their own rows,
// so a change to a row's list above shows up here as well.
constexpr std::array workspace_fields {
    json_field<&Workspace::collections>("collections", JsonPresence::Required),
    json_field<&Workspace::items>("items", JsonPresence::Required),
    json_field<&Workspace::environments>("environments", JsonPresence::Required),
};

// What was sent is required: method and url, with the entry's id and time. The outcome is
// optional, as are itemId and name, so a reader must cope with an entry that has no status,
// duration or size.
constexpr std::array history_entry_fields {
    json_field<&HistoryEntry::id>("id", JsonPresence::Required),
    json_field<&HistoryEntry::created_at>("createdAt", JsonPresence::Required),
    json_field<&HistoryEntry::item_id>("itemId"),
    json_field<&HistoryEntry::name>("name"),
    json_field<&HistoryEntry::method>("method", JsonPresence::Required),
    json_field<&HistoryEntry::url>("url", JsonPresence::Required),
    json_field<&HistoryEntry::status>("status"),
    json_field<&HistoryEntry::duration_ms>("durationMs"),
    json_field<&HistoryEntry::size>("size"),
    json_field<&HistoryEntry::error>("error"),
};

} // namespace

void write_item_row(const ItemRow& row, std::string& out) { append_json_text(out, row); }

// Gives a Json value for callers that build a larger one, where the function above appends text to
// a string the caller owns.
Json item_row_json(const ItemRow& row) { return write_json_value(row); }

void write_item_rows(const std::vector<ItemRow>& items, std::string& out) { append_json_text(out, items); }

void write_collection_row(const CollectionRow& row, std::string& out) { append_json_text(out, row); }

// The same text as the overload above, returned as a new string instead of being added to an
// existing one.
std::string write_collection_row(const CollectionRow& row) { return write_json_text(row); }

void write_environment(const Environment& environment, std::string& out) { append_json_text(out, environment); }

void write_workspace(const Workspace& workspace, std::string& out) { append_json_text(out, workspace); }

} // namespace lk::db

namespace lk {

// The codecs live in lk, so the rows and lists are named through db::. The lists sit in an unnamed
// namespace and cannot be seen from other source files, which ties these lines to this one. A new
// row type needs both its list above and a line here.
LK_JSON_RECORD_CODEC(db::ItemRow, "struct ItemRow", db::item_row_fields)

LK_JSON_RECORD_CODEC(db::RequestRow, "struct RequestRow", db::request_row_fields)

LK_JSON_RECORD_CODEC(db::FolderRow, "struct FolderRow", db::folder_row_fields)

LK_JSON_RECORD_CODEC(db::ItemRecords, "struct ItemRecords", db::item_records_fields)

LK_JSON_RECORD_CODEC(db::CollectionRow, "struct CollectionRow", db::collection_row_fields)

LK_JSON_RECORD_CODEC(db::Environment, "struct Environment", db::environment_fields)

LK_JSON_RECORD_CODEC(db::Workspace, "struct Workspace", db::workspace_fields)

LK_JSON_RECORD_CODEC(db::HistoryEntry, "struct HistoryEntry", db::history_entry_fields)

} // namespace lk
