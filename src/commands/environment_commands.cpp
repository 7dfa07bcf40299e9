/*
 * Creates, updates and deletes environments, which are named lists of variables. A handler reads
 * its arguments before it asks for the database, so malformed input fails without touching a
 * connection. Creating and saving answer with the environment that the store call returned,
 * written as JSON text; deleting answers with null.
 */
#include "commands/environment_commands.h"

#include "commands/answer_text.h"
#include "db/database.h"
#include "db/environment_store.h"
#include "dispatch/json_arg.h"
#include "documents/folder_data.h"

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

namespace {

// Shared by create and save, so both answer in the same form. The store's writer fills the string
// passed to it.
dispatch::CommandValue environment_answer(const db::Environment& environment)
{
    std::string text;
    db::write_environment(environment, text);
    return written_answer(std::move(text));
}

CommandResult create_environment(CommandContext& context)
{
    auto name = TRY(context.arg<std::string>("name"));
    auto variables = TRY(context.optional_arg<std::vector<documents::Variable>>("variables"));
    auto db = TRY(context.state<db::Db>("db"));
    auto environment = TRY(db->with_connection([&](db::Connection& connection) {
        // Leaving the variables out when creating gives an environment with an empty list.
        return db::insert_environment(connection, name, variables.value_or(std::vector<documents::Variable> {}));
    }));
    return environment_answer(environment);
}

CommandResult save_environment(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto name = TRY(context.arg<std::string>("name"));
    // Required here, unlike in create_environment: the update passes on the whole list, so a
    // forgotten argument fails instead of emptying a stored environment.
    auto variables = TRY(context.arg<std::vector<documents::Variable>>("variables"));
    auto db = TRY(context.state<db::Db>("db"));
    auto environment = TRY(db->with_connection(
        [&](db::Connection& connection) { return db::update_environment(connection, id, name, variables); }));
    return environment_answer(environment);
}

CommandResult delete_environment(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto db = TRY(context.state<db::Db>("db"));
    TRY(db->with_connection([&](db::Connection& connection) { return db::delete_environment(connection, id); }));
    return Json();
}

} // namespace

void register_environment_commands(dispatch::CommandTable& table)
{
    table.add("create_environment", dispatch::RunMode::Task, {"name", "variables"}, create_environment);
    table.add("save_environment", dispatch::RunMode::Task, {"id", "name", "variables"}, save_environment);
    table.add("delete_environment", dispatch::RunMode::Task, {"id"}, delete_environment);
}

} // namespace lk::commands
