#pragma once

// One simulated client of a load test: it runs passes of its scenario on its own thread
// and libcurl handle, judges every answer, keeps the values taken out of answers, and
// hands one sample per request and per finished transaction to its shard.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "load/sample_channel.h"
#include "load/shard_plan.h"

namespace lk::load {

struct UserStart {
    std::shared_ptr<SampleChannel> samples;
    SharedShardPlan plan;
    std::shared_ptr<std::atomic<bool>> retire;
    std::uint64_t number = 0; // run-wide, from 0
    std::size_t scenario = 0; // "users" model
};

// Runs the user to its end on the calling thread.
void run_virtual_user(UserStart start);

// A template's value: the user's variables, then the data row's column, then the plan's
// variables.
std::optional<std::string> resolve_load_variable(const std::map<std::string, std::string>& variables,
    const ShardPlan& plan, const std::vector<std::string>* row, std::string_view name);

} // namespace lk::load
