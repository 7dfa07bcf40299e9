/*
 * Answers the page's read requests for the workspace, for item records and for single folders and
 * requests. Each handler runs one load call inside with_connection and writes the result as JSON
 * text after the call has returned. Load errors go back through TRY, so no handler produces a
 * partial answer.
 */
#include "commands/tree_read_commands.h"

#include "commands/answer_text.h"
#include "db/database.h"
#include "db/workspace_queries.h"

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

namespace {

CommandResult load_workspace(CommandContext& context)
{
    auto db = TRY(context.state<db::Db>("db"));
    auto workspace = TRY(
        db->with_connection([](db::Connection& connection) { return db::load_workspace_rows(connection); }));
    std::string text;
    // The workspace has its own writer that appends to a string, where the other handlers in this
    // group use write_json_text.
    db::write_workspace(workspace, text);
    return written_answer(std::move(text));
}

CommandResult records(CommandContext& context)
{
    // The filter is optional and is handed to the query as it is, so the call without a collection
    // uses the same path.
    auto collection_id = TRY(context.optional_arg<std::string>("collectionId"));
    auto db = TRY(context.state<db::Db>("db"));
    auto found = TRY(db->with_connection(
        [&](db::Connection& connection) { return db::load_item_records(connection, collection_id); }));
    return written_answer(write_json_text(found));
}

CommandResult get_folder(CommandContext& context)
{
    // The id is required here, and so is the one for a single request: without it the command
    // fails before any load.
    auto id = TRY(context.arg<std::string>("id"));
    auto db = TRY(context.state<db::Db>("db"));
    auto folder = TRY(db->with_connection([&](db::Connection& connection) { return db::load_folder(connection, id); }));
    return written_answer(write_json_text(folder));
}

CommandResult get_request(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto db = TRY(context.state<db::Db>("db"));
    auto request = TRY(
        db->with_connection([&](db::Connection& connection) { return db::load_request_row(connection, id); }));
    return written_answer(write_json_text(request));
}

} // namespace

void register_tree_read_commands(dispatch::CommandTable& table)
{
    // An empty list means that the command takes no arguments.
    table.add("load_workspace", dispatch::RunMode::Task, {}, load_workspace);
    table.add("records", dispatch::RunMode::Task, {"collectionId"}, records);
    table.add("get_folder", dispatch::RunMode::Task, {"id"}, get_folder);
    table.add("get_request", dispatch::RunMode::Task, {"id"}, get_request);
}

} // namespace lk::commands
