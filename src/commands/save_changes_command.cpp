#include "commands/save_changes_command.h"

#include "commands/record_fields.h"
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

VoidResult write_changes(db::Connection& connection, const Changes& changes)
{
    auto transaction = TRY(db::Transaction::begin(connection));
    const auto saved_at = now_unix_ms();
    for (const auto& change : changes.requests)
        TRY(db::update_request_data(connection, change.id, change.data, saved_at));
    for (const auto& change : changes.folders)
        TRY(db::update_folder_data(connection, change.id, change.data, saved_at));
    for (const auto& change : changes.collections)
        TRY(db::update_collection_data(connection, change.id, change.data, saved_at));
    for (const auto& change : changes.environments)
        TRY(db::update_environment_variables(connection, change.id, change.data, saved_at));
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
    table.add("save_changes", dispatch::RunMode::Task, save_changes);
}

} // namespace lk::commands
