/*
 * Lists, stores and deletes schedules for the page. Each handler reads its arguments, fetches the
 * database from the command state and does its work inside with_connection. Saving takes one extra
 * step: the collection id is worked out from the database before the row is written, so the id
 * sent by the page is not stored unchecked.
 */
#include "commands/schedule_commands.h"

#include "commands/answer_text.h"
#include "commands/schedule_records.h"
#include "db/database.h"
#include "db/item_store.h"

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

namespace {

// The collection a schedule runs in: the folder's own when it names one.
Result<std::string> resolve_schedule_collection(db::Connection& connection, const db::ScheduleRecord& schedule)
{
    // Without a folder the collection is still loaded, so an id that cannot be loaded gives an
    // error here instead of a stored schedule.
    if (!schedule.folder_id)
        return TRY(db::load_collection(connection, schedule.collection_id)).id;
    auto folder = TRY(db::load_item(connection, *schedule.folder_id));
    // load_item can return items of other kinds too, so a schedule that names a request, for
    // example, is refused here.
    if (folder.kind != "folder")
        return AppError::msg("Only a collection or a folder runs on a schedule");
    return folder.collection_id;
}

CommandResult schedules_list(CommandContext& context)
{
    auto db = TRY(context.state<db::Db>("db"));
    auto schedules = TRY(
        db->with_connection([&](db::Connection& connection) { return db::load_schedules(connection); }));
    return written_answer(write_json_text(schedules));
}

CommandResult schedule_save(CommandContext& context)
{
    auto schedule = TRY(context.arg<db::ScheduleRecord>("schedule"));
    auto db = TRY(context.state<db::Db>("db"));
    TRY(db->with_connection([&](db::Connection& connection) -> VoidResult {
        // The lambda captures the schedule by reference, so this assignment also shows in the
        // answer below. If the page sends collection A with a folder that lies in B, then B is
        // both stored and returned.
        schedule.collection_id = TRY(resolve_schedule_collection(connection, schedule));
        return db::upsert_schedule(connection, schedule);
    }));
    return written_answer(write_json_text(schedule));
}

CommandResult schedule_delete(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto db = TRY(context.state<db::Db>("db"));
    TRY(db->with_connection([&](db::Connection& connection) { return db::delete_schedule(connection, id); }));
    return Json();
}

} // namespace

void register_schedule_commands(dispatch::CommandTable& table)
{
    table.add("schedules_list", dispatch::RunMode::Task, {}, schedules_list);
    table.add("schedule_save", dispatch::RunMode::Task, {"schedule"}, schedule_save);
    table.add("schedule_delete", dispatch::RunMode::Task, {"id"}, schedule_delete);
}

} // namespace lk::commands
