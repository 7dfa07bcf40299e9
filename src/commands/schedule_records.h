#pragma once

#include "db/schedule_queries.h"
#include "support/json.h"
#include "support/json_record.h"

namespace lk::commands {

// What `run_save` reads: the run and its steps.
struct NewRun {
    db::RunRecord run;
    Json steps;
};

} // namespace lk::commands

namespace lk {

// A schedule as the page sends and receives it.
LK_JSON_CODEC(db::ScheduleRecord);
// A finished run as the page lists it (without its steps).
LK_JSON_CODEC(db::RunRecord);
// A finished run with its steps, every key required.
LK_JSON_CODEC(commands::NewRun);

} // namespace lk
