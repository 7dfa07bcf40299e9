#include "commands/environment_commands.h"

#include "commands/answer_text.h"
#include "db/database.h"
#include "db/environment_store.h"
#include "dispatch/json_arg.h"
#include "documents/folder_data.h"
#include "support/clock.h"
#include "support/uuid.h"

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

namespace {

dispatch::CommandValue environment_answer(const db::Environment& environment)
{
    std::string text;
    db::serialize_environment(environment, text);
    return written_answer(std::move(text));
}

// A new environment (not global) after every other one, as stored.
Result<db::Environment> insert_environment(db::Connection& connection, std::string_view name,
    const std::vector<documents::Variable>& variables)
{
    std::string id = new_uuid_v4();
    std::int64_t sort = 0;
    {
        auto next = TRY(db::Statement::prepare(connection, "SELECT COALESCE(MAX(sort), -1) + 1 FROM environments"));
        TRY(next.step());
        sort = next.int64(0);
    }
    auto insert = TRY(db::Statement::prepare(connection,
        "INSERT INTO environments (id, name, is_global, sort, variables, postman_raw, created_at, updated_at) "
        "VALUES (?1, ?2, 0, ?3, ?4, NULL, ?5, ?5)"));
    insert.bind(1, id).bind(2, name).bind(3, sort).bind(4, documents::variables_to_json(variables));
    insert.bind(5, now_unix_ms());
    TRY(insert.run());
    return db::load_environment(connection, id);
}

CommandResult create_environment(CommandContext& context)
{
    auto name = TRY(context.arg<std::string>("name"));
    auto variables = TRY(context.optional_arg<std::vector<documents::Variable>>("variables"));
    auto db = TRY(context.state<db::Db>("db"));
    auto environment = TRY(db->with_connection([&](db::Connection& connection) {
        return insert_environment(connection, name, variables.value_or(std::vector<documents::Variable> {}));
    }));
    return environment_answer(environment);
}

CommandResult save_environment(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto name = TRY(context.arg<std::string>("name"));
    auto variables = TRY(context.arg<std::vector<documents::Variable>>("variables"));
    auto db = TRY(context.state<db::Db>("db"));
    auto environment = TRY(db->with_connection([&](db::Connection& connection) {
        return db::update_environment(connection, id, name, variables);
    }));
    return environment_answer(environment);
}

CommandResult delete_environment(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto db = TRY(context.state<db::Db>("db"));
    {
        auto guard = TRY(db->lock());
        auto statement = TRY(db::Statement::prepare(guard.connection(),
            "DELETE FROM environments WHERE id = ?1 AND is_global = 0"));
        statement.bind(1, id);
        TRY(statement.run());
    }
    return Json();
}

} // namespace

void register_environment_commands(dispatch::CommandTable& table)
{
    table.add("create_environment", dispatch::RunMode::Task, create_environment);
    table.add("save_environment", dispatch::RunMode::Task, save_environment);
    table.add("delete_environment", dispatch::RunMode::Task, delete_environment);
}

} // namespace lk::commands
