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
    // Made at start-up: the run CA files a crashed program left behind go.
    LoadRuns() { remove_orphan_ca_files(); }

    // Registers a started run unless it has already ended; replaces a run of the same id.
    void add(const std::string& id, SharedShardPlan plan);
    void remove(const std::string& id);
    // Stops the run as "stopped", cancelling its transfers; an unknown id does nothing.
    void stop(const std::string& id);
    bool running(const std::string& id) const;

    // The one decoded stored run `load_window` keeps: its "seconds" document.
    std::shared_ptr<const Json> cached_window(const std::string& id) const;
    void cache_window(const std::string& id, std::shared_ptr<const Json> kept);
    // Forgets the cached run when it is `id` (deleted or replaced), or always when none.
    void forget_window(const std::optional<std::string>& id);

private:
    mutable std::mutex m_lock;
    std::unordered_map<std::string, SharedShardPlan> m_runs;
    mutable std::mutex m_window_lock;
    std::optional<std::pair<std::string, std::shared_ptr<const Json>>> m_window;
};

} // namespace lk::load
