#pragma once

// The job line of a crew: the whole plan, the network settings, the cookie lines, the
// CA file, the crew's share of the run and its user cap, as one compact JSON line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "load/load_plan.h"
#include "network/network_settings.h"
#include "support/json_record.h"

namespace lk::load {

struct Shard {
    std::uint64_t index = 0;
    std::uint64_t count = 1;
};

struct CrewJob {
    LoadPlan plan;
    network::Network network;
    std::vector<std::string> jar;
    std::optional<std::string> trust;
    Shard shard;
    std::uint64_t max_users = 0;
};

// The job's text, without its line feed.
std::string write_crew_job(const CrewJob& job);
// The job of a line; the reader's fault with its position.
Result<CrewJob, std::string> read_crew_job(std::string_view line);
// The user cap of crew `index` of `count` for a run of `peak` users.
std::uint64_t crew_user_cap(std::uint64_t peak, std::uint64_t index, std::uint64_t count);

} // namespace lk::load

namespace lk {

LK_JSON_CODEC(load::Shard);
LK_JSON_CODEC(load::CrewJob);

} // namespace lk
