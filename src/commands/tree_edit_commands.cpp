/*
 * Creates and saves the collections, folders and requests of the tree. Each handler first reads
 * its arguments, so a bad one ends the command before the database is reached. It then makes one
 * insert or update call inside with_connection and turns the row that comes back into the JSON
 * answer. Folders and requests share one answer form because both come back as item rows, while
 * collections have their own.
 */
#include "commands/tree_edit_commands.h"

#include "commands/answer_text.h"
#include "db/database.h"
#include "db/workspace_queries.h"
#include "dispatch/json_arg.h"
#include "documents/auth.h"
#include "documents/folder_data.h"
#include "documents/request_data.h"

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

namespace {

// The row writer fills a string passed by reference, and that string is then moved into the
// answer. The text is already JSON and does not pass through a Json value.
dispatch::CommandValue item_answer(const db::ItemRow& row)
{
    std::string text;
    db::write_item_row(row, text);
    return written_answer(std::move(text));
}

dispatch::CommandValue collection_answer(const db::CollectionRow& row)
{
    return written_answer(db::write_collection_row(row));
}

CommandResult create_collection(CommandContext& context)
{
    auto name = TRY(context.arg<std::string>("name"));
    // The page may leave the data out when it creates a collection, and the insert then gets a
    // default CollectionData. Saving a collection requires it.
    auto data = TRY(context.optional_arg<documents::CollectionData>("data"));
    auto db = TRY(context.state<db::Db>("db"));
    auto row = TRY(db->with_connection([&](db::Connection& connection) {
        return db::insert_collection(connection, name, data.value_or(documents::CollectionData {}));
    }));
    return collection_answer(row);
}

// Unlike the other two create commands, this one takes no data: a new folder gets its contents
// through a later save.
CommandResult create_folder(CommandContext& context)
{
    auto collection_id = TRY(context.arg<std::string>("collectionId"));
    // A missing parent is passed on as an empty optional, so the insert call is what gives it
    // meaning.
    auto parent_id = TRY(context.optional_arg<std::string>("parentId"));
    auto name = TRY(context.arg<std::string>("name"));
    auto db = TRY(context.state<db::Db>("db"));
    auto row = TRY(db->with_connection(
        [&](db::Connection& connection) { return db::insert_folder(connection, collection_id, parent_id, name); }));
    return item_answer(row);
}

CommandResult create_request(CommandContext& context)
{
    auto collection_id = TRY(context.arg<std::string>("collectionId"));
    auto parent_id = TRY(context.optional_arg<std::string>("parentId"));
    auto name = TRY(context.arg<std::string>("name"));
    // A new request must arrive with its data, as no default stands in for it here. The lambda
    // borrows this value by reference, which is fine because with_connection returns its result
    // before the handler ends.
    auto data = TRY(context.arg<documents::RequestData>("data"));
    auto db = TRY(context.state<db::Db>("db"));
    auto row = TRY(db->with_connection([&](db::Connection& connection) {
        return db::insert_request(connection, collection_id, parent_id, name, data);
    }));
    return item_answer(row);
}

CommandResult save_collection(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto name = TRY(context.arg<std::string>("name"));
    auto data = TRY(context.arg<documents::CollectionData>("data"));
    auto db = TRY(context.state<db::Db>("db"));
    auto row = TRY(db->with_connection(
        [&](db::Connection& connection) { return db::update_collection(connection, id, name, data); }));
    return collection_answer(row);
}

// The name and the data are both required and go to the same update call, so the page sends both
// even when only one of them changed. The request handler below works the same way.
CommandResult save_folder(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto name = TRY(context.arg<std::string>("name"));
    auto data = TRY(context.arg<documents::FolderData>("data"));
    auto db = TRY(context.state<db::Db>("db"));
    auto row = TRY(db->with_connection(
        [&](db::Connection& connection) { return db::update_folder_row(connection, id, name, data); }));
    // The answer is built from the row the update returned, not from the arguments, so the page
    // sees what the database layer reports.
    return item_answer(row);
}

CommandResult save_request(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto name = TRY(context.arg<std::string>("name"));
    auto data = TRY(context.arg<documents::RequestData>("data"));
    auto db = TRY(context.state<db::Db>("db"));
    auto row = TRY(db->with_connection(
        [&](db::Connection& connection) { return db::update_request_row(connection, id, name, data); }));
    return item_answer(row);
}

} // namespace

void register_tree_edit_commands(dispatch::CommandTable& table)
{
    // The names in braces are the argument keys the handler reads, optional ones included. A key
    // added to a handler should be added here as well, and renaming one means changing both
    // places.
    table.add("create_collection", dispatch::RunMode::Task, {"name", "data"}, create_collection);
    table.add("create_folder", dispatch::RunMode::Task, {"collectionId", "parentId", "name"}, create_folder);
    table.add("create_request", dispatch::RunMode::Task, {"collectionId", "parentId", "name", "data"}, create_request);
    table.add("save_collection", dispatch::RunMode::Task, {"id", "name", "data"}, save_collection);
    table.add("save_folder", dispatch::RunMode::Task, {"id", "name", "data"}, save_folder);
    table.add("save_request", dispatch::RunMode::Task, {"id", "name", "data"}, save_request);
}

} // namespace lk::commands
