#include "commands/duplicate_commands.h"

#include "db/database.h"
#include "db/duplicate_finder.h"
#include "dispatch/json_arg.h"
#include "documents/request_data.h"

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

static CommandResult similar_requests(CommandContext& context)
{
    auto collection_id = TRY(context.arg<std::string>("collectionId"));
    auto data = TRY(context.arg<documents::RequestData>("data"));
    auto except_id = TRY(context.optional_arg<std::string>("except"));
    auto db = TRY(context.state<db::Db>("db"));
    std::vector<db::SimilarRequest> similar;
    {
        auto guard = TRY(db->lock());
        similar = TRY(db::find_similar_requests(guard.connection(), collection_id, data, except_id));
    }
    return db::similar_requests_json(similar);
}

static CommandResult find_duplicates(CommandContext& context)
{
    auto collection_id = TRY(context.arg<std::string>("collectionId"));
    auto db = TRY(context.state<db::Db>("db"));
    std::vector<db::DuplicateGroup> groups;
    {
        auto guard = TRY(db->lock());
        groups = TRY(db::find_duplicate_groups(guard.connection(), collection_id));
    }
    return db::duplicate_groups_json(groups);
}

void register_duplicate_commands(dispatch::CommandTable& table)
{
    table.add("similar_requests", dispatch::RunMode::Task, similar_requests);
    table.add("find_duplicates", dispatch::RunMode::Task, find_duplicates);
}

} // namespace lk::commands
