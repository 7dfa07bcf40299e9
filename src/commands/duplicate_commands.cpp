/*
 * Answers two questions about the requests of one collection: which of them resemble a given
 * request, and which duplicate each other. Both handlers only read arguments and pass them on; the
 * comparison and the writing of the answer text belong to the database layer.
 */
#include "commands/duplicate_commands.h"

#include "commands/answer_text.h"
#include "db/database.h"
#include "db/duplicate_finder.h"
#include "dispatch/json_arg.h"
#include "documents/request_data.h"

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

// The request to compare arrives as a whole document in the arguments, so it need not be stored
// yet.
static CommandResult similar_requests(CommandContext& context)
{
    auto collection_id = TRY(context.arg<std::string>("collectionId"));
    auto data = TRY(context.arg<documents::RequestData>("data"));
    // Optional, so that a request already in the collection can be left out of its own matches.
    auto except_id = TRY(context.optional_arg<std::string>("except"));
    auto db = TRY(context.state<db::Db>("db"));
    auto similar = TRY(db->with_connection([&](db::Connection& connection) {
        return db::find_similar_requests(connection, collection_id, data, except_id);
    }));
    return written_answer(db::write_similar_requests(similar));
}

static CommandResult find_duplicates(CommandContext& context)
{
    auto collection_id = TRY(context.arg<std::string>("collectionId"));
    auto db = TRY(context.state<db::Db>("db"));
    auto groups = TRY(db->with_connection(
        [&](db::Connection& connection) { return db::find_duplicate_groups(connection, collection_id); }));
    return written_answer(db::write_duplicate_groups(groups));
}

// The names in braces match those the handlers read, "except" included although it is optional.
void register_duplicate_commands(dispatch::CommandTable& table)
{
    table.add("similar_requests", dispatch::RunMode::Task, {"collectionId", "data", "except"}, similar_requests);
    table.add("find_duplicates", dispatch::RunMode::Task, {"collectionId"}, find_duplicates);
}

} // namespace lk::commands
