#include "commands/tree_read_commands.h"

#include "commands/answer_text.h"
#include "db/database.h"
#include "db/workspace_queries.h"
#include "documents/document_writer.h"
#include "documents/stored_document.h"

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

namespace {

void write_request_record(const db::RequestRow& row, std::string& out)
{
    documents::ObjectWriter object(out);
    object.text("id", row.id);
    object.text("collectionId", row.collection_id);
    object.optional_text("parentId", row.parent_id);
    object.text("name", row.name);
    documents::write_request_data(row.data, object.key("data"));
}

void write_folder_record(const db::FolderRow& row, std::string& out)
{
    documents::ObjectWriter object(out);
    object.text("id", row.id);
    object.text("collectionId", row.collection_id);
    object.optional_text("parentId", row.parent_id);
    object.text("name", row.name);
    object.key("data") += documents::write_folder_data(row.data);
}

CommandResult load_workspace(CommandContext& context)
{
    auto db = TRY(context.state<db::Db>("db"));
    db::Workspace workspace;
    {
        auto guard = TRY(db->lock());
        workspace = TRY(db::load_workspace_rows(guard.connection()));
    }
    std::string text;
    db::write_workspace(workspace, text);
    return written_answer(std::move(text));
}

CommandResult records(CommandContext& context)
{
    auto collection_id = TRY(context.optional_arg<std::string>("collectionId"));
    auto db = TRY(context.state<db::Db>("db"));
    auto found = TRY(db->with_connection(
        [&](db::Connection& connection) { return db::load_item_records(connection, collection_id); }));
    std::string text = "{\"requests\":";
    documents::append_list(text, found.requests, write_request_record);
    text += ",\"folders\":";
    documents::append_list(text, found.folders, write_folder_record);
    text += '}';
    return written_answer(std::move(text));
}

CommandResult get_folder(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto db = TRY(context.state<db::Db>("db"));
    auto folder = TRY(db->with_connection([&](db::Connection& connection) { return db::load_folder(connection, id); }));
    std::string text;
    write_folder_record(folder, text);
    return written_answer(std::move(text));
}

CommandResult get_request(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto db = TRY(context.state<db::Db>("db"));
    auto request = TRY(db->with_connection([&](db::Connection& connection) {
        return db::load_request_row(connection, id);
    }));
    std::string text;
    write_request_record(request, text);
    return written_answer(std::move(text));
}

} // namespace

void register_tree_read_commands(dispatch::CommandTable& table)
{
    table.add("load_workspace", dispatch::RunMode::Task, load_workspace);
    table.add("records", dispatch::RunMode::Task, records);
    table.add("get_folder", dispatch::RunMode::Task, get_folder);
    table.add("get_request", dispatch::RunMode::Task, get_request);
}

} // namespace lk::commands
