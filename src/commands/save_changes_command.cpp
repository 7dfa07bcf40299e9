/*
 * Handles one command that writes edited requests, folders, collections and environments together.
 * The argument is parsed through the JSON codecs defined here, whose field tables pair each JSON
 * key with a struct member. The parsed value then goes to write_changes, which updates one kind
 * after another on a single connection and inside a single transaction. The first error returns
 * before the commit is reached, and a successful save answers with a null Json.
 */
#include "commands/save_changes_command.h"

#include <array>
#include <optional>
#include <vector>

#include "db/database.h"
#include "db/environment_store.h"
#include "db/item_store.h"
#include "documents/folder_data.h"
#include "documents/request_data.h"
#include "documents/stored_document.h"
#include "support/clock.h"

namespace lk::commands {

namespace {

template <typename T>
struct DataChange {
    std::string id;
    T data;
};

// Each list may be missing or null.
struct Changes {
    std::optional<std::vector<DataChange<documents::RequestData>>> requests;
    std::optional<std::vector<DataChange<documents::FolderData>>> folders;
    std::optional<std::vector<DataChange<documents::CollectionData>>> collections;
    std::optional<std::vector<DataChange<std::vector<documents::Variable>>>> environments;
};

// A variable template, so one table of keys serves DataChange for each payload type. Both keys are
// required: an entry without an id or without data fails the parse of the whole argument, before
// the database is touched.
template <typename T>
constexpr std::array data_change_fields {
    json_field<&DataChange<T>::id>("id", JsonPresence::Required),
    json_field<&DataChange<T>::data>("data", JsonPresence::Required),
};

constexpr std::array changes_fields {
    json_field<&Changes::requests>("requests"),
    json_field<&Changes::folders>("folders"),
    json_field<&Changes::collections>("collections"),
    json_field<&Changes::environments>("environments"),
};

} // namespace

} // namespace lk::commands

namespace lk {

// The specialisations have to stand in namespace lk beside the JsonCodec template, which is why
// lk::commands is closed and reopened around them. They also have to come before save_changes,
// whose arg<Changes> call needs them.
template <typename T>
struct JsonCodec<commands::DataChange<T>> {
    static Result<commands::DataChange<T>, JsonError> read(JsonSource& source)
    {
        return read_json_record(source, "struct DataChange", commands::data_change_fields<T>);
    }
    static void write(JsonSink& sink, const commands::DataChange<T>& value)
    {
        write_json_record(sink, value, commands::data_change_fields<T>);
    }
};

template <>
struct JsonCodec<commands::Changes> {
    static Result<commands::Changes, JsonError> read(JsonSource& source)
    {
        return read_json_record(source, "struct Changes", commands::changes_fields);
    }
    static void write(JsonSink& sink, const commands::Changes& value)
    {
        write_json_record(sink, value, commands::changes_fields);
    }
};

} // namespace lk

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

namespace {

// The changes of one kind; none when the list was missing or null.
template <typename T>
const std::vector<DataChange<T>>& listed(const std::optional<std::vector<DataChange<T>>>& list)
{
    // Static because the function returns a reference: a local vector would be gone by the time
    // the caller's loop reads it. In the other case the reference points into the caller's
    // Changes, which must outlive the loop.
    static const std::vector<DataChange<T>> none;
    return list ? *list : none;
}

// Commit is the last step, reached when no update has returned an error. With all four lists
// missing, the loops do nothing and an empty transaction is committed.
VoidResult write_changes(db::Connection& connection, const Changes& changes)
{
    auto transaction = TRY(db::Transaction::begin(connection));
    // One save, one time: every row it changes shows the same `updated_at`.
    auto now = now_unix_ms();
    for (const auto& change : listed(changes.requests))
        TRY(db::update_request_document(connection, change.id, std::nullopt, change.data, now));
    for (const auto& change : listed(changes.folders))
        TRY(db::update_folder_document(connection, change.id, std::nullopt, change.data, now));
    for (const auto& change : listed(changes.collections))
        TRY(db::update_collection_document(connection, change.id, std::nullopt, change.data, now));
    for (const auto& change : listed(changes.environments))
        TRY(db::update_environment_variables(connection, change.id, change.data, now));
    return transaction.commit();
}

CommandResult save_changes(CommandContext& context)
{
    auto changes = TRY(context.arg<Changes>("changes"));
    auto db = TRY(context.state<db::Db>("db"));
    TRY(db->with_connection([&](db::Connection& connection) { return write_changes(connection, changes); }));
    return Json();
}

} // namespace

void register_save_changes_command(dispatch::CommandTable& table)
{
    table.add("save_changes", dispatch::RunMode::Task, {"changes"}, save_changes);
}

} // namespace lk::commands
