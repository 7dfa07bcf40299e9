/*
 * Stores schedules and their runs, with each function preparing its own statement on the caller's
 * connection and passing failures up through TRY. JSON documents go in as text from write_json and
 * come back through stored_json, except the steps of a run, which load_run_steps hands out as
 * plain text. Nothing here begins a transaction, so a caller that needs several of these calls to
 * succeed or fail together has to hold one around them.
 */
#include "db/schedule_queries.h"

namespace lk::db {

namespace {

// Swallows the parse error on purpose of the callers' loops: one row that does not read becomes a
// null document, and the rest of the load goes on.
Json stored_json(const std::string& text)
{
    auto parsed = parse_json(text);
    return parsed.ok() ? parsed.release_value() : Json();
}

} // namespace

Result<std::vector<ScheduleRecord>> load_schedules(Connection& connection)
{
    auto statement = TRY(Statement::prepare(
        connection, "SELECT id, collection_id, folder_id, data, created_at FROM schedules ORDER BY created_at, id"));
    std::vector<ScheduleRecord> schedules;
    while (TRY(statement.step())) {
        // Columns count from 0 in the order of the SELECT list, while bound parameters count from
        // 1, so a change to the list has to be repeated here.
        schedules.push_back(ScheduleRecord {
            .id = statement.text(0),
            .collection_id = statement.text(1),
            .folder_id = statement.optional_text(2),
            .data = stored_json(statement.text(3)),
            .created_at = statement.int64(4),
        });
    }
    return schedules;
}

VoidResult upsert_schedule(Connection& connection, const ScheduleRecord& schedule)
{
    // created_at is missing from the SET list, so the fifth value only matters for a new id. An
    // edited schedule thereby keeps its place in load_schedules.
    auto statement = TRY(Statement::prepare(connection,
        "INSERT INTO schedules (id, collection_id, folder_id, data, created_at) VALUES (?1, ?2, ?3, ?4, ?5)\n"
        "         ON CONFLICT(id) DO UPDATE SET collection_id = excluded.collection_id, "
        "folder_id = excluded.folder_id, data = excluded.data"));
    statement.bind(1, schedule.id)
        .bind(2, schedule.collection_id)
        .bind(3, schedule.folder_id)
        .bind(4, write_json(schedule.data))
        .bind(5, schedule.created_at);
    return statement.run();
}

// An id that matches no row succeeds as well, since run() reports errors and not how many rows
// went.
VoidResult delete_schedule(Connection& connection, std::string_view id)
{
    auto statement = TRY(Statement::prepare(connection, "DELETE FROM schedules WHERE id = ?1"));
    statement.bind(1, id);
    return statement.run();
}

Result<bool> insert_run(Connection& connection, const RunRecord& run, const Json& steps)
{
    {
        auto insert = TRY(Statement::prepare(
            connection, "INSERT INTO runs (id, schedule_id, started_at, summary, steps) VALUES (?1, ?2, ?3, ?4, ?5)"));
        insert.bind(1, run.id)
            .bind(2, run.schedule_id)
            .bind(3, run.started_at)
            .bind(4, write_json(run.summary))
            .bind(5, write_json(steps));
        TRY(insert.run());
    }
    {
        // With 100 runs stored, the insert makes 101 and the subquery names the 100 newest, so one
        // row goes. The id settles equal start times, in the same order that load_runs uses.
        auto prune = TRY(Statement::prepare(connection,
            "DELETE FROM runs WHERE schedule_id = ?1 AND id NOT IN\n"
            "             (SELECT id FROM runs WHERE schedule_id = ?1 ORDER BY started_at DESC, id DESC LIMIT ?2)"));
        prune.bind(1, run.schedule_id).bind(2, kRunsKeptPerSchedule);
        TRY(prune.run());
    }
    // The prune can remove the run just inserted, when its started_at is older than that of 100
    // others, so the answer has to come from a fresh lookup.
    auto kept = TRY(Statement::prepare(connection, "SELECT 1 FROM runs WHERE id = ?1"));
    kept.bind(1, run.id);
    return TRY(kept.step());
}

Result<std::vector<RunRecord>> load_runs(
    Connection& connection, const std::optional<std::string>& schedule_id, std::int64_t per_schedule)
{
    // Rows are numbered from 1 within each schedule, newest first. With per_schedule 2 and runs
    // started at 10, 20 and 30, the run at 30 gets n = 1, 20 gets 2, and 10 gets 3 and is dropped.
    // A NULL ?1 makes the inner condition true for every row.
    auto statement = TRY(Statement::prepare(connection,
        "SELECT id, schedule_id, started_at, summary FROM (\n"
        "             SELECT id, schedule_id, started_at, summary,\n"
        "                    ROW_NUMBER() OVER (PARTITION BY schedule_id ORDER BY started_at DESC, id DESC) AS n\n"
        "             FROM runs WHERE ?1 IS NULL OR schedule_id = ?1\n"
        "         ) WHERE n <= ?2 ORDER BY started_at DESC, id DESC"));
    statement.bind(1, schedule_id).bind(2, per_schedule);
    std::vector<RunRecord> runs;
    while (TRY(statement.step())) {
        runs.push_back(RunRecord {
            .id = statement.text(0),
            .schedule_id = statement.text(1),
            .started_at = statement.int64(2),
            .summary = stored_json(statement.text(3)),
        });
    }
    return runs;
}

Result<std::optional<std::string>> load_run_steps(Connection& connection, std::string_view id)
{
    auto statement = TRY(Statement::prepare(connection, "SELECT steps FROM runs WHERE id = ?1"));
    statement.bind(1, id);
    // Keeps an unknown run apart from a run with empty steps: the first gives no value, the second
    // an empty string.
    if (!TRY(statement.step()))
        return std::optional<std::string>();
    return std::optional<std::string>(statement.text(0));
}

VoidResult delete_runs_of_schedule(Connection& connection, std::string_view schedule_id)
{
    auto statement = TRY(Statement::prepare(connection, "DELETE FROM runs WHERE schedule_id = ?1"));
    statement.bind(1, schedule_id);
    return statement.run();
}

} // namespace lk::db
