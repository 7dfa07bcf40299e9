/*
 * Changes the shape of the tree: moving, duplicating, renaming, reordering and deleting. Moving
 * and duplicating each run in a transaction opened here and answer with the item rows loaded after
 * the commit, so the page can replace its list. The remaining commands make one database call and
 * answer with a null Json. Nodes live in two tables, so renaming and deleting choose the table
 * from the `kind` argument.
 */
#include "commands/tree_shape_commands.h"

#include "commands/answer_text.h"
#include "db/database.h"
#include "db/item_moves.h"
#include "db/workspace_queries.h"
#include "i18n/language.h"

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

namespace {

// English and Russian forms of the copy's name. The {name} placeholder is filled with the source's
// name, so "Login" becomes "Login Copy" in English.
constexpr Message kCopyName {"{name} Copy", "{name} (копия)"};

std::string items_text(const std::vector<db::ItemRow>& items)
{
    std::string text;
    db::write_item_rows(items, text);
    return text;
}

CommandResult move_item(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto collection_id = TRY(context.arg<std::string>("collectionId"));
    auto parent_id = TRY(context.optional_arg<std::string>("parentId"));
    auto index = TRY(context.arg<std::uint64_t>("index"));
    auto db = TRY(context.state<db::Db>("db"));
    auto items = TRY(db->with_connection([&](db::Connection& connection) -> Result<std::vector<db::ItemRow>> {
        auto transaction = TRY(db::Transaction::begin(connection));
        TRY(db::move_item_into_folder(connection, id, collection_id, parent_id, index));
        // The commit comes before the rows are read, so the list in the answer shows the stored
        // state. If the move fails, TRY returns before this line.
        TRY(transaction.commit());
        return db::load_item_rows(connection);
    }));
    return written_answer(items_text(items));
}

// Opens its own transaction and ends it before returning, so the caller must not already hold one
// on this connection and can read the rows afterwards.
Result<std::string> duplicate_in_place(db::Connection& connection, std::string_view id, Lang lang)
{
    auto transaction = TRY(db::Transaction::begin(connection));
    auto source = TRY(db::load_item(connection, id));
    // Room is made first because the copy needs the sort value this returns. Both steps share the
    // transaction, so a failed copy does not commit the shifted order.
    auto sort = TRY(db::make_room_after(connection, source.id));
    auto copy_id = TRY(db::copy_item_tree(connection, source.id,
        db::CopyTarget {
            .collection_id = std::nullopt,
            .parent_id = source.parent_id,
            .sort = sort,
            .name = fill_placeholders(kCopyName.in(lang), {{"name", source.name}}),
        }));
    TRY(transaction.commit());
    return copy_id;
}

CommandResult duplicate_item(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto db = TRY(context.state<db::Db>("db"));
    auto language = TRY(context.state<Language>("language"));
    Lang lang = language->current();
    // Declared outside the lambda because the lambda's result carries only the new id, and the
    // rows have to get out by another way.
    std::vector<db::ItemRow> items;
    auto copy_id = TRY(db->with_connection([&](db::Connection& connection) -> Result<std::string> {
        auto copied = TRY(duplicate_in_place(connection, id, lang));
        items = TRY(db::load_item_rows(connection));
        return copied;
    }));
    std::string text = "{\"id\":";
    // The id goes through the JSON string writer, which takes care of quoting. The item list is
    // already JSON text and is spliced in unchanged, giving {"id":"...","items":...}.
    append_json_string(text, copy_id);
    text += ",\"items\":" + items_text(items) + '}';
    return written_answer(std::move(text));
}

CommandResult rename_node(CommandContext& context)
{
    auto kind = TRY(context.arg<std::string>("kind"));
    auto id = TRY(context.arg<std::string>("id"));
    auto name = TRY(context.arg<std::string>("name"));
    auto db = TRY(context.state<db::Db>("db"));
    // Only the exact word "collection" selects the collections table. Folders and requests share
    // the items table, and any other word leads there too.
    auto table = kind == "collection" ? db::NamedRows::Collections : db::NamedRows::Items;
    TRY(db->with_connection([&](db::Connection& connection) { return db::rename_row(connection, table, id, name); }));
    return Json();
}

CommandResult reorder_collections(CommandContext& context)
{
    auto ids = TRY(context.arg<std::vector<std::string>>("ids"));
    auto db = TRY(context.state<db::Db>("db"));
    // The whole list of ids goes over in one call, in the order the page sent it.
    TRY(db->with_connection([&](db::Connection& connection) { return db::reorder_collections(connection, ids); }));
    return Json();
}

CommandResult delete_node(CommandContext& context)
{
    auto kind = TRY(context.arg<std::string>("kind"));
    auto id = TRY(context.arg<std::string>("id"));
    auto db = TRY(context.state<db::Db>("db"));
    auto table = kind == "collection" ? db::NamedRows::Collections : db::NamedRows::Items;
    TRY(db->with_connection([&](db::Connection& connection) { return db::delete_row(connection, table, id); }));
    return Json();
}

} // namespace

void register_tree_shape_commands(dispatch::CommandTable& table)
{
    table.add("move_item", dispatch::RunMode::Task, {"id", "collectionId", "parentId", "index"}, move_item);
    table.add("duplicate_item", dispatch::RunMode::Task, {"id"}, duplicate_item);
    table.add("rename_node", dispatch::RunMode::Task, {"kind", "id", "name"}, rename_node);
    table.add("reorder_collections", dispatch::RunMode::Task, {"ids"}, reorder_collections);
    table.add("delete_node", dispatch::RunMode::Task, {"kind", "id"}, delete_node);
}

} // namespace lk::commands
