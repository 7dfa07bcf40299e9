/*
 * Serves the request history: a page of entries, one full record, and the removal of one entry or
 * of them all. The handlers query through with_connection and turn the results into JSON text
 * afterwards. A full record passes through HistoryAnswer, whose field table and codec fix the
 * names the page sees.
 */
#include "commands/history_commands.h"

#include <algorithm>
#include <array>

#include "commands/answer_text.h"
#include "documents/stored_document.h"
#include "db/database.h"
#include "db/history_queries.h"

namespace lk::commands {

// `history_get`'s answer: the entry with its documents read (a request that does not
// read as the default one, a response that does not as null).
struct HistoryAnswer {
    db::HistoryEntry entry;
    documents::RequestData request;
    Json response;
    bool has_body = false;
};

// The table is what the codec below works from, so a member added to HistoryAnswer reaches the
// page only once it is listed here as well.
constexpr std::array history_answer_fields {
    json_field<&HistoryAnswer::entry>("entry", JsonPresence::Required),
    json_field<&HistoryAnswer::request>("request", JsonPresence::Required),
    json_field<&HistoryAnswer::response>("response"),
    json_field<&HistoryAnswer::has_body>("hasBody", JsonPresence::Required),
};

} // namespace lk::commands

namespace lk {

// The struct is private to this file, so its codec is declared here too, ahead of history_get,
// which writes the answer with it.
LK_JSON_CODEC(commands::HistoryAnswer);
LK_JSON_RECORD_CODEC(commands::HistoryAnswer, "struct HistoryAnswer", commands::history_answer_fields)

} // namespace lk

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

namespace {

// Entries returned when the page names no limit, and the most it can ask for.
constexpr std::int64_t kDefaultPage = 200;
constexpr std::int64_t kLargestPage = 1000;

CommandResult history_list(CommandContext& context)
{
    auto limit = TRY(context.optional_arg<std::int64_t>("limit"));
    auto before = TRY(context.optional_arg<std::int64_t>("before"));
    // A limit out of range is pulled in, not refused: 0 and -5 become 1, 5000 becomes 1000, and
    // only a missing limit gives 200.
    std::int64_t page = limit ? std::clamp<std::int64_t>(*limit, 1, kLargestPage) : kDefaultPage;
    auto db = TRY(context.state<db::Db>("db"));
    // An absent "before" is passed on as none, so the query can tell it from a real value.
    auto entries = TRY(db->with_connection(
        [&](db::Connection& connection) { return db::load_history_page(connection, page, before); }));
    return written_answer(write_json_text(entries));
}

CommandResult history_get(CommandContext& context)
{
    auto id = TRY(context.arg<std::int64_t>("id"));
    auto db = TRY(context.state<db::Db>("db"));
    auto record = TRY(
        db->with_connection([&](db::Connection& connection) { return db::load_history_record(connection, id); }));
    // The stored texts are parsed here, after with_connection has returned. A document that does
    // not read does not fail the command, so an old or damaged entry can still be shown. A
    // response that was never stored and one that does not read both come out as null, and
    // has_body comes from the record, not from the response.
    HistoryAnswer answer {
        .entry = std::move(record.entry),
        .request = documents::load_request_data(record.request).value,
        .response = record.response ? stored_document(*record.response) : Json(),
        .has_body = record.has_body,
    };
    return written_answer(write_json_text(answer));
}

CommandResult history_delete(CommandContext& context)
{
    auto id = TRY(context.arg<std::int64_t>("id"));
    auto db = TRY(context.state<db::Db>("db"));
    // The answer is null on success; a database failure is returned by TRY instead.
    TRY(db->with_connection([&](db::Connection& connection) { return db::delete_history_entry(connection, id); }));
    return Json();
}

CommandResult history_clear(CommandContext& context)
{
    auto db = TRY(context.state<db::Db>("db"));
    TRY(db->with_connection([&](db::Connection& connection) { return db::clear_history(connection); }));
    return Json();
}

} // namespace

void register_history_commands(dispatch::CommandTable& table)
{
    table.add("history_list", dispatch::RunMode::Task, {"limit", "before"}, history_list);
    table.add("history_get", dispatch::RunMode::Task, {"id"}, history_get);
    table.add("history_delete", dispatch::RunMode::Task, {"id"}, history_delete);
    table.add("history_clear", dispatch::RunMode::Task, {}, history_clear);
}

} // namespace lk::commands
