/*
 * Provides the commands that save and delete a response example of a request. Both read their
 * arguments first, do the database work in an inner block that holds the lock, and answer after
 * the block has released it. register_example_commands enters them in the command table.
 */
#include "db_commands/example_commands.h"

#include "db/database.h"
#include "db/item_store.h"
#include "dispatch/json_arg.h"
#include "export/saved_examples.h"

namespace lk::db_commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

static CommandResult save_response_example(CommandContext& context)
{
    auto request_id = TRY(context.arg<std::string>("id"));
    auto example = TRY(context.arg<exporting::NewExample>("example"));
    auto db = TRY(context.state<db::Db>("db"));
    // Declared outside the block so that the rows outlive the guard, and turning them into JSON
    // does not keep other database users waiting.
    std::vector<exporting::ExampleRow> rows;
    {
        auto guard = TRY(db->lock());
        rows = TRY(exporting::create_example(guard.connection(), request_id, example));
    }
    // NOTE: our own writer's output always reads back.
    return parse_json(exporting::examples_to_json(rows)).release_value();
}

static CommandResult delete_response_example(CommandContext& context)
{
    auto example_id = TRY(context.arg<std::string>("id"));
    auto db = TRY(context.state<db::Db>("db"));
    {
        auto guard = TRY(db->lock());
        TRY(db::execute_with_id(guard.connection(), "DELETE FROM examples WHERE id = ?1", example_id));
    }
    // There is nothing to report after a delete, so the answer is null.
    return Json();
}

void register_example_commands(dispatch::CommandTable& table)
{
    table.add("save_response_example", dispatch::RunMode::Task, save_response_example);
    table.add("delete_response_example", dispatch::RunMode::Task, delete_response_example);
}

} // namespace lk::db_commands
