/*
 * Stores and reads back the runs of schedules. Lists carry the runs themselves, while the steps of
 * one run are fetched separately by its id. The handlers take their arguments, query through
 * with_connection and answer with JSON, or with null when there is nothing to report.
 */
#include "commands/run_commands.h"

#include <algorithm>

#include "commands/answer_text.h"
#include "commands/schedule_records.h"
#include "db/database.h"

namespace lk::commands {

using dispatch::CommandContext;
using dispatch::CommandResult;

namespace {

CommandResult run_save(CommandContext& context)
{
    auto run = TRY(context.arg<NewRun>("run"));
    auto db = TRY(context.state<db::Db>("db"));
    // The run and its steps go to insert_run in one call, which also reports whether the run
    // survived pruning.
    auto kept = TRY(db->with_connection(
        [&](db::Connection& connection) { return db::insert_run(connection, run.run, run.steps); }));
    // A run older than every kept run of its schedule is pruned at once: say so
    // instead of answering as if it had been stored.
    if (!kept)
        return AppError::msg("The run was not kept: its schedule keeps only its 100 newest runs");
    return Json();
}

CommandResult runs_list(CommandContext& context)
{
    auto schedule_id = TRY(context.optional_arg<std::string>("scheduleId"));
    auto limit = TRY(context.optional_arg<std::int64_t>("limit"));
    // The number kept per schedule is both the default and the ceiling, since asking for more
    // could not find more. A limit of 0 or below becomes 1.
    std::int64_t per_schedule = std::clamp<std::int64_t>(
        limit.value_or(db::kRunsKeptPerSchedule), 1, db::kRunsKeptPerSchedule);
    auto db = TRY(context.state<db::Db>("db"));
    auto runs = TRY(db->with_connection(
        [&](db::Connection& connection) { return db::load_runs(connection, schedule_id, per_schedule); }));
    return written_answer(write_json_text(runs));
}

CommandResult run_steps(CommandContext& context)
{
    auto id = TRY(context.arg<std::string>("id"));
    auto db = TRY(context.state<db::Db>("db"));
    auto steps = TRY(
        db->with_connection([&](db::Connection& connection) { return db::load_run_steps(connection, id); }));
    // An unknown run is an error, whereas a run whose stored steps do not parse answers null, so
    // the page can tell the two apart.
    if (!steps)
        return AppError::not_found("run " + id);
    return stored_document(*steps);
}

CommandResult runs_clear(CommandContext& context)
{
    // Required here, though optional in runs_list: a call that leaves it out fails, and so cannot
    // clear the runs of every schedule by accident.
    auto schedule_id = TRY(context.arg<std::string>("scheduleId"));
    auto db = TRY(context.state<db::Db>("db"));
    TRY(db->with_connection(
        [&](db::Connection& connection) { return db::delete_runs_of_schedule(connection, schedule_id); }));
    return Json();
}

} // namespace

void register_run_commands(dispatch::CommandTable& table)
{
    table.add("run_save", dispatch::RunMode::Task, {"run"}, run_save);
    table.add("runs_list", dispatch::RunMode::Task, {"scheduleId", "limit"}, runs_list);
    table.add("run_steps", dispatch::RunMode::Task, {"id"}, run_steps);
    table.add("runs_clear", dispatch::RunMode::Task, {"scheduleId"}, runs_clear);
}

} // namespace lk::commands
