#include "commands/save_changes_command.h"

#include <fmt/format.h>

#include "commands/record_fields.h"
#include "db/database.h"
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

struct Changes {
    std::vector<DataChange<documents::RequestData>> requests;
    std::vector<DataChange<documents::FolderData>> folders;
    std::vector<DataChange<documents::CollectionData>> collections;
    std::vector<DataChange<std::vector<documents::Variable>>> environments;
};

template <typename T, typename ReadData>
Result<std::vector<DataChange<T>>, ValueError> read_change_list(const RecordFields& fields, std::string_view key,
    ReadData read_data)
{
    auto list = TRY(fields.optional<Json>(key));
    std::vector<DataChange<T>> out;
    if (!list)
        return out;
    if (!list->is_array())
        return ValueError {json_invalid_type(*list, "a sequence")};
    for (const auto& element : *list) {
        auto change = TRY(RecordFields::of(element, "DataChange"));
        auto id = TRY(change.required<std::string>("id"));
        auto data = TRY(change.required_value("data"));
        out.push_back(DataChange<T> {std::move(id), TRY(read_data(data))});
    }
    return out;
}

} // namespace

} // namespace lk::commands

namespace lk::dispatch {

template <>
struct JsonArg<commands::Changes> {
    static Result<commands::Changes, ValueError> read(const Json& value)
    {
        auto fields = TRY(commands::RecordFields::of(value, "Changes"));
        commands::Changes changes;
        changes.requests = TRY(commands::read_change_list<documents::RequestData>(fields, "requests",
            [](const Json& data) { return documents::read_request_data(data); }));
        changes.folders = TRY(commands::read_change_list<documents::FolderData>(fields, "folders",
            [](const Json& data) { return documents::read_folder_data(data); }));
        changes.collections = TRY(commands::read_change_list<documents::CollectionData>(fields, "collections",
            [](const Json& data) { return documents::read_collection_data(data); }));
        changes.environments = TRY(commands::read_change_list<std::vector<documents::Variable>>(fields,
            "environments", [](const Json& data) { return documents::read_variables(data); }));
        return changes;
    }
};

} // namespace lk::dispatch

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

namespace {

// The stored text is read first: a document that does not read is never
// replaced by one the page made from its stand-in.
template <typename Readable>
VoidResult check_stored(db::Connection& connection, const char* select, std::string_view what, std::string_view id,
    Readable readable)
{
    auto statement = TRY(db::Statement::prepare(connection, select));
    statement.bind(1, id);
    if (!TRY(statement.step()))
        return AppError::not_found(fmt::format("{} {}", what, id));
    if (auto failure = readable(statement.text(0)))
        return AppError::msg(fmt::format("The stored {} {} cannot be read ({}); it was left unchanged so that "
                                         "nothing of it is lost", what, id, failure->display()));
    return {};
}

VoidResult write_changes(db::Connection& connection, const Changes& changes)
{
    auto transaction = TRY(db::Transaction::begin(connection));
    std::int64_t now = now_unix_ms();
    auto run_update = [&](const char* sql, std::string_view what, std::string_view id, auto bind) -> VoidResult {
        auto statement = TRY(db::Statement::prepare(connection, sql));
        statement.bind(1, id);
        bind(statement);
        TRY(statement.run());
        if (connection.changes() == 0)
            return AppError::not_found(fmt::format("{} {}", what, id));
        return {};
    };
    for (const auto& change : changes.requests) {
        TRY(check_stored(connection, "SELECT data FROM items WHERE id = ?1 AND kind = 'request'", "request", change.id,
            [](const std::string& text) { return documents::load_request_data(text).failure; }));
        TRY(run_update("UPDATE items SET method = ?2, url = ?3, data = ?4, updated_at = ?5 WHERE id = ?1 AND kind = 'request'",
            "request", change.id, [&](db::Statement& s) {
                s.bind(2, change.data.method).bind(3, change.data.url);
                s.bind(4, documents::serialize_request_data(change.data)).bind(5, now);
            }));
    }
    for (const auto& change : changes.folders) {
        TRY(check_stored(connection, "SELECT data FROM items WHERE id = ?1 AND kind = 'folder'", "folder", change.id,
            [](const std::string& text) { return documents::load_folder_data(text).failure; }));
        TRY(run_update("UPDATE items SET data = ?2, updated_at = ?3 WHERE id = ?1 AND kind = 'folder'", "folder",
            change.id, [&](db::Statement& s) { s.bind(2, documents::serialize_folder_data(change.data)).bind(3, now); }));
    }
    for (const auto& change : changes.collections) {
        TRY(check_stored(connection, "SELECT data FROM collections WHERE id = ?1", "collection", change.id,
            [](const std::string& text) { return documents::load_collection_data(text).failure; }));
        TRY(run_update("UPDATE collections SET data = ?2, updated_at = ?3 WHERE id = ?1", "collection", change.id,
            [&](db::Statement& s) { s.bind(2, documents::serialize_collection_data(change.data)).bind(3, now); }));
    }
    for (const auto& change : changes.environments) {
        TRY(check_stored(connection, "SELECT variables FROM environments WHERE id = ?1", "environment", change.id,
            [](const std::string& text) { return documents::load_variables(text).failure; }));
        TRY(run_update("UPDATE environments SET variables = ?2, updated_at = ?3 WHERE id = ?1", "environment",
            change.id, [&](db::Statement& s) { s.bind(2, documents::variables_to_json(change.data)).bind(3, now); }));
    }
    return transaction.commit();
}

CommandResult save_changes(CommandContext& context)
{
    auto changes = TRY(context.arg<Changes>("changes"));
    auto db = TRY(context.state<db::Db>("db"));
    {
        auto guard = TRY(db->lock());
        TRY(write_changes(guard.connection(), changes));
    }
    return Json();
}

} // namespace

void register_save_changes_command(dispatch::CommandTable& table)
{
    table.add("save_changes", dispatch::RunMode::Task, save_changes);
}

} // namespace lk::commands
