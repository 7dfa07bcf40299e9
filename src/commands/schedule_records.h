#pragma once

#include "commands/record_fields.h"
#include "db/schedule_queries.h"

namespace lk::commands {

// A schedule as the page sends and receives it.
Json schedule_json(const db::ScheduleRecord& schedule);
// A finished run as the page lists it (without its steps).
Json run_json(const db::RunRecord& run);

// What `run_save` reads: the run and its steps.
struct NewRun {
    db::RunRecord run;
    Json steps;
};

} // namespace lk::commands

namespace lk::dispatch {

template <>
struct JsonArg<db::ScheduleRecord> {
    static Result<db::ScheduleRecord, ValueError> read(const Json& value);
};

template <>
struct JsonArg<commands::NewRun> {
    static Result<commands::NewRun, ValueError> read(const Json& value);
};

} // namespace lk::dispatch
