#pragma once

// The load tests running in this application, by run id, each with its shared shard
// plan (and so its stop state). An entry leaves when the run's end message is sent.

#include <mutex>
#include <string>
#include <unordered_map>

#include "load/shard_plan.h"

namespace lk::load {

class LoadRuns {
public:
    // Registers a started run unless it has already ended; replaces a run of the same id.
    void add(const std::string& id, SharedShardPlan plan);
    void remove(const std::string& id);
    // Stops the run as "stopped", cancelling its transfers; an unknown id does nothing.
    void stop(const std::string& id);
    bool running(const std::string& id) const;

private:
    mutable std::mutex m_lock;
    std::unordered_map<std::string, SharedShardPlan> m_runs;
};

} // namespace lk::load
