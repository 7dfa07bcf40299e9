#include "commands/history_commands.h"

#include <algorithm>

#include "commands/answer_text.h"
#include "documents/stored_document.h"
#include "db/database.h"
#include "db/history_queries.h"

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

namespace {

constexpr std::int64_t kDefaultPage = 200;
constexpr std::int64_t kLargestPage = 1000;

CommandResult history_list(CommandContext& context)
{
    auto limit = TRY(context.optional_arg<std::int64_t>("limit"));
    auto before = TRY(context.optional_arg<std::int64_t>("before"));
    std::int64_t page = limit ? std::clamp<std::int64_t>(*limit, 1, kLargestPage) : kDefaultPage;
    auto db = TRY(context.state<db::Db>("db"));
    std::vector<db::HistoryEntry> entries;
    {
        auto guard = TRY(db->lock());
        entries = TRY(db::load_history_page(guard.connection(), page, before));
    }
    Json out = Json::array();
    for (const auto& entry : entries)
        out.push_back(db::history_entry_json(entry));
    return out;
}

CommandResult history_get(CommandContext& context)
{
    auto id = TRY(context.arg<std::int64_t>("id"));
    auto db = TRY(context.state<db::Db>("db"));
    db::HistoryRecord record;
    {
        auto guard = TRY(db->lock());
        record = TRY(db::load_history_record(guard.connection(), id));
    }
    Json out = Json::object();
    out["entry"] = db::history_entry_json(record.entry);
    out["request"] = write_json_value(documents::load_request_data(record.request).value);
    out["response"] = record.response ? stored_document(*record.response) : Json();
    out["hasBody"] = record.has_body;
    return out;
}

CommandResult history_delete(CommandContext& context)
{
    auto id = TRY(context.arg<std::int64_t>("id"));
    auto db = TRY(context.state<db::Db>("db"));
    {
        auto guard = TRY(db->lock());
        TRY(db::delete_history_entry(guard.connection(), id));
    }
    return Json();
}

CommandResult history_clear(CommandContext& context)
{
    auto db = TRY(context.state<db::Db>("db"));
    {
        auto guard = TRY(db->lock());
        TRY(db::clear_history(guard.connection()));
    }
    return Json();
}

} // namespace

void register_history_commands(dispatch::CommandTable& table)
{
    table.add("history_list", dispatch::RunMode::Task, history_list);
    table.add("history_get", dispatch::RunMode::Task, history_get);
    table.add("history_delete", dispatch::RunMode::Task, history_delete);
    table.add("history_clear", dispatch::RunMode::Task, history_clear);
}

} // namespace lk::commands
