#include "commands/kv_commands.h"

#include "db/database.h"
#include "db/kv.h"

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

static CommandResult kv_get(CommandContext& context)
{
    auto key = TRY(context.arg<std::string>("key"));
    auto db = TRY(context.state<db::Db>("db"));
    auto value = TRY(db->with_connection([&](db::Connection& connection) { return db::read_kv(connection, key); }));
    return value ? Json(*value) : Json();
}

static CommandResult kv_set(CommandContext& context)
{
    auto key = TRY(context.arg<std::string>("key"));
    auto value = TRY(context.arg<std::string>("value"));
    auto db = TRY(context.state<db::Db>("db"));
    TRY(db->with_connection([&](db::Connection& connection) { return db::write_kv(connection, key, value); }));
    return Json();
}

void register_kv_commands(dispatch::CommandTable& table)
{
    table.add("kv_get", dispatch::RunMode::Task, kv_get);
    table.add("kv_set", dispatch::RunMode::Task, kv_set);
}

} // namespace lk::commands
