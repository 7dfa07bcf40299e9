#include "commands/schedule_records.h"

namespace lk::commands {

Json schedule_json(const db::ScheduleRecord& schedule)
{
    Json out = Json::object();
    out["id"] = schedule.id;
    out["collectionId"] = schedule.collection_id;
    out["folderId"] = schedule.folder_id ? Json(*schedule.folder_id) : Json();
    out["data"] = schedule.data;
    out["createdAt"] = schedule.created_at;
    return out;
}

Json run_json(const db::RunRecord& run)
{
    Json out = Json::object();
    out["id"] = run.id;
    out["scheduleId"] = run.schedule_id;
    out["startedAt"] = run.started_at;
    out["summary"] = run.summary;
    return out;
}

} // namespace lk::commands

namespace lk::dispatch {

Result<db::ScheduleRecord, ValueError> JsonArg<db::ScheduleRecord>::read(const Json& value)
{
    auto fields = TRY(commands::RecordFields::of(value, "ScheduleRow"));
    db::ScheduleRecord schedule;
    schedule.id = TRY(fields.required<std::string>("id"));
    schedule.collection_id = TRY(fields.required<std::string>("collectionId"));
    schedule.folder_id = TRY(fields.optional<std::string>("folderId"));
    schedule.data = TRY(fields.required_value("data"));
    schedule.created_at = TRY(fields.required<std::int64_t>("createdAt"));
    return schedule;
}

Result<commands::NewRun, ValueError> JsonArg<commands::NewRun>::read(const Json& value)
{
    auto fields = TRY(commands::RecordFields::of(value, "NewRun"));
    commands::NewRun run;
    run.run.id = TRY(fields.required<std::string>("id"));
    run.run.schedule_id = TRY(fields.required<std::string>("scheduleId"));
    run.run.started_at = TRY(fields.required<std::int64_t>("startedAt"));
    run.run.summary = TRY(fields.required_value("summary"));
    run.steps = TRY(fields.required_value("steps"));
    return run;
}

} // namespace lk::dispatch
