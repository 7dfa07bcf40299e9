#include "commands/example_commands.h"

#include "commands/answer_text.h"
#include "db/database.h"
#include "db/postman_raw_store.h"
#include "export/example_rows.h"

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

namespace {

// The key under which an imported description's digest is kept in the
// collection's Postman document.
constexpr const char* kOpenApiMember = "_larkspire_openapi";

CommandResult request_examples(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto db = TRY(context.state<db::Db>("db"));
    std::vector<exporting::ExampleRow> examples;
    {
        auto guard = TRY(db->lock());
        examples = TRY(exporting::load_request_examples(guard.connection(), id));
    }
    return written_answer(exporting::examples_to_json(examples));
}

Result<std::vector<std::pair<std::string, std::vector<exporting::ExampleRow>>>> load_collection_examples(
    db::Connection& connection, std::string_view collection_id)
{
    std::vector<std::string> request_ids;
    {
        auto statement = TRY(db::Statement::prepare(connection,
            "SELECT id FROM items WHERE collection_id = ?1 AND kind = 'request'"));
        statement.bind(1, collection_id);
        while (TRY(statement.step()))
            request_ids.push_back(statement.text(0));
    }
    std::vector<std::pair<std::string, std::vector<exporting::ExampleRow>>> out;
    for (auto& id : request_ids) {
        auto examples = TRY(exporting::load_request_examples(connection, id));
        if (!examples.empty())
            out.emplace_back(std::move(id), std::move(examples));
    }
    return out;
}

CommandResult collection_examples(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto db = TRY(context.state<db::Db>("db"));
    std::vector<std::pair<std::string, std::vector<exporting::ExampleRow>>> found;
    {
        auto guard = TRY(db->lock());
        found = TRY(load_collection_examples(guard.connection(), id));
    }
    std::string text = "{";
    for (const auto& [request_id, examples] : found) {
        if (text.size() > 1)
            text += ',';
        append_json_string(text, request_id);
        text += ':' + exporting::examples_to_json(examples);
    }
    text += '}';
    return written_answer(std::move(text));
}

CommandResult collection_openapi(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto db = TRY(context.state<db::Db>("db"));
    std::optional<std::string> raw;
    {
        auto guard = TRY(db->lock());
        raw = TRY(db::load_postman_raw(guard.connection(), db::RawTable::Collections, id));
    }
    if (!raw)
        return Json();
    auto parsed = parse_json(*raw);
    if (parsed.is_error() || !parsed.value().is_object())
        return Json();
    auto member = parsed.value().find(kOpenApiMember);
    return member == parsed.value().end() ? Json() : *member;
}

} // namespace

void register_example_commands(dispatch::CommandTable& table)
{
    table.add("request_examples", dispatch::RunMode::Task, request_examples);
    table.add("collection_examples", dispatch::RunMode::Task, collection_examples);
    table.add("collection_openapi", dispatch::RunMode::Task, collection_openapi);
}

} // namespace lk::commands
