/*
 * Answers the page's requests about saved response examples, and hands out one member of a
 * collection's stored Postman document. A handler first takes its arguments and the shared
 * database handle, and TRY ends it with the first failure, so nothing is queried on bad input.
 * Queries run inside with_connection, and the answer is put together from the rows after that call
 * has returned. The function at the end ties the command names to their handlers and has to run
 * before the commands can be called.
 */
#include "commands/example_commands.h"

#include "commands/answer_text.h"
#include "db/database.h"
#include "db/examples_store.h"
#include "db/item_store.h"
#include "db/postman_raw_store.h"
#include "dispatch/json_arg.h"
#include "export/example_rows.h"
#include "export/saved_examples.h"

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
    auto examples = TRY(db->with_connection(
        [&](db::Connection& connection) { return exporting::load_request_examples(connection, id); }));
    return written_answer(exporting::write_examples(examples));
}

// Pairs request ids with their examples in the order collection_request_ids gives them. It runs
// one query for the ids and then one load per request on the caller's connection; a single failing
// load fails the whole call, so no partial list comes back.
Result<std::vector<std::pair<std::string, std::vector<exporting::ExampleRow>>>> load_collection_examples(
    db::Connection& connection, std::string_view collection_id)
{
    auto request_ids = TRY(db::collection_request_ids(connection, collection_id));
    std::vector<std::pair<std::string, std::vector<exporting::ExampleRow>>> out;
    for (auto& id : request_ids) {
        auto examples = TRY(exporting::load_request_examples(connection, id));
        // A request without examples gets no entry, so the page must read a missing key as "none".
        // The id may be moved from here because the loop does not use it again.
        if (!examples.empty())
            out.emplace_back(std::move(id), std::move(examples));
    }
    return out;
}

CommandResult collection_examples(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto db = TRY(context.state<db::Db>("db"));
    auto found = TRY(
        db->with_connection([&](db::Connection& connection) { return load_collection_examples(connection, id); }));
    std::string text = "{";
    for (const auto& [request_id, examples] : found) {
        // The opening brace already makes the length 1, so a comma goes in from the second entry
        // on: ids a and b give {"a":...,"b":...}. With nothing found the text ends up as {}.
        if (text.size() > 1)
            text += ',';
        // The id is plain text and has to be quoted and escaped; the examples arrive as finished
        // JSON text and are appended as they are.
        append_json_string(text, request_id);
        text += ':' + exporting::write_examples(examples);
    }
    text += '}';
    return written_answer(std::move(text));
}

CommandResult collection_openapi(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto db = TRY(context.state<db::Db>("db"));
    auto raw = TRY(db->with_connection(
        [&](db::Connection& connection) { return db::load_postman_raw(connection, db::RawTable::Collections, id); }));
    if (!raw)
        return Json();
    auto parsed = parse_json(*raw);
    if (parsed.is_error() || !parsed.value().is_object())
        return Json();
    // A collection without a stored document, text that is not a JSON object and an absent member
    // give the same null answer, so the page sees an error only when an argument or the database
    // call fails.
    auto member = parsed.value().find(kOpenApiMember);
    return member == parsed.value().end() ? Json() : *member;
}

CommandResult save_response_example(CommandContext& context)
{
    auto request_id = TRY(context.arg<std::string>("id"));
    auto example = TRY(context.arg<exporting::NewExample>("example"));
    auto db = TRY(context.state<db::Db>("db"));
    auto rows = TRY(db->with_connection(
        [&](db::Connection& connection) { return exporting::create_example(connection, request_id, example); }));
    return written_answer(exporting::write_examples(rows));
}

CommandResult delete_response_example(CommandContext& context)
{
    auto example_id = TRY(context.arg<std::string>("id"));
    auto db = TRY(context.state<db::Db>("db"));
    TRY(db->with_connection([&](db::Connection& connection) { return db::delete_example(connection, example_id); }));
    return Json();
}

} // namespace

void register_example_commands(dispatch::CommandTable& table)
{
    table.add("request_examples", dispatch::RunMode::Task, {"id"}, request_examples);
    table.add("collection_examples", dispatch::RunMode::Task, {"id"}, collection_examples);
    table.add("collection_openapi", dispatch::RunMode::Task, {"id"}, collection_openapi);
    table.add("save_response_example", dispatch::RunMode::Task, {"id", "example"}, save_response_example);
    table.add("delete_response_example", dispatch::RunMode::Task, {"id"}, delete_response_example);
}

} // namespace lk::commands
