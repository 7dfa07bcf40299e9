/*
 * Defines how schedules and runs map to JSON, with one table of keys per type that a codec macro
 * turns into reading and writing code. The codecs themselves are declared in the header, so other
 * sources can use them without seeing the tables.
 */
#include "commands/schedule_records.h"

#include <array>

namespace lk::commands {

namespace {

// The folder id is the one key not marked as required, since a schedule may run a whole
// collection.
constexpr std::array schedule_fields {
    json_field<&db::ScheduleRecord::id>("id", JsonPresence::Required),
    json_field<&db::ScheduleRecord::collection_id>("collectionId", JsonPresence::Required),
    json_field<&db::ScheduleRecord::folder_id>("folderId"),
    json_field<&db::ScheduleRecord::data>("data", JsonPresence::Required),
    json_field<&db::ScheduleRecord::created_at>("createdAt", JsonPresence::Required),
};

constexpr std::array run_fields {
    json_field<&db::RunRecord::id>("id", JsonPresence::Required),
    json_field<&db::RunRecord::schedule_id>("scheduleId", JsonPresence::Required),
    json_field<&db::RunRecord::started_at>("startedAt", JsonPresence::Required),
    json_field<&db::RunRecord::summary>("summary", JsonPresence::Required),
};

// Two member pointers in a row reach into the nested run, so the JSON stays flat: "id" lands in
// run.id, while "steps" sits beside it at the same level.
constexpr std::array new_run_fields {
    json_field<&NewRun::run, &db::RunRecord::id>("id", JsonPresence::Required),
    json_field<&NewRun::run, &db::RunRecord::schedule_id>("scheduleId", JsonPresence::Required),
    json_field<&NewRun::run, &db::RunRecord::started_at>("startedAt", JsonPresence::Required),
    json_field<&NewRun::run, &db::RunRecord::summary>("summary", JsonPresence::Required),
    json_field<&NewRun::steps>("steps", JsonPresence::Required),
};

} // namespace

} // namespace lk::commands

namespace lk {

// The quoted type name is separate from the C++ one and need not match it: ScheduleRecord goes by
// "struct ScheduleRow" here.
LK_JSON_RECORD_CODEC(db::ScheduleRecord, "struct ScheduleRow", commands::schedule_fields)

LK_JSON_RECORD_CODEC(db::RunRecord, "struct RunRecord", commands::run_fields)

LK_JSON_RECORD_CODEC(commands::NewRun, "struct NewRun", commands::new_run_fields)

} // namespace lk
