/*
 * Turns a crew's job into JSON text and back through one set of field tables, and works out each
 * crew's part of the user peak.
 */
#include "load/crew_job.h"

#include <array>

namespace lk::load {

namespace {

constexpr auto required = JsonPresence::Required;

constexpr std::array shard_fields {
    json_field<&Shard::index>("index", required),
    json_field<&Shard::count>("count", required),
};

constexpr std::array crew_job_fields {
    json_field<&CrewJob::plan>("plan", required),
    json_field<&CrewJob::network>("network", required),
    json_field<&CrewJob::jar>("jar", required),
    json_field<&CrewJob::trust>("trust"),
    json_field<&CrewJob::shard>("shard", required),
    json_field<&CrewJob::max_users>("max_users", required),
};

} // namespace

std::string write_crew_job(const CrewJob& job) { return write_json_text(job); }

Result<CrewJob, std::string> read_crew_job(std::string_view line)
{
    auto job = read_json_text<CrewJob>(line);
    if (job.is_error())
        return job.error().display();
    // Indexes start at 0, so index 2 of count 2 is refused, as is any shard of count 0.
    if (job.value().shard.count == 0 || job.value().shard.index >= job.value().shard.count)
        return std::string("the shard is not one of the run's shards");
    return job.release_value();
}

std::uint64_t crew_user_cap(std::uint64_t peak, std::uint64_t index, std::uint64_t count)
{
    // Past the peak the unsigned subtraction below would wrap to a huge number.
    if (index >= peak)
        return 1;
    // Rounds up so that the caps add up to the peak: 400 users over 3 crews give 134, 133 and 133.
    return std::max<std::uint64_t>(1, (peak - index + count - 1) / count);
}

} // namespace lk::load

namespace lk {

LK_JSON_RECORD_CODEC(load::Shard, "struct Shard", load::shard_fields)
LK_JSON_RECORD_CODEC(load::CrewJob, "struct CrewJob", load::crew_job_fields)

} // namespace lk
