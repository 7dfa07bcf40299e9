/*
 * Guards the running tests and the one cached document with separate mutexes, so reading a window
 * does not wait on starts and stops.
 */
#include "load/load_runs.h"

namespace lk::load {

void LoadRuns::add(const std::string& id, SharedShardPlan plan)
{
    std::lock_guard lock(m_lock);
    // Checked under the lock: an ended run entered here would go on counting as running.
    if (plan->finished)
        return;
    m_runs[id] = std::move(plan);
}

void LoadRuns::remove(const std::string& id)
{
    // Declared before the lock so that it is destroyed after it: if this was the last reference,
    // the plan is torn down with the mutex already free.
    SharedShardPlan released;
    std::lock_guard lock(m_lock);
    if (auto found = m_runs.find(id); found != m_runs.end()) {
        released = std::move(found->second);
        m_runs.erase(found);
    }
}

void LoadRuns::stop(const std::string& id)
{
    std::lock_guard lock(m_lock);
    if (auto found = m_runs.find(id); found != m_runs.end())
        found->second->control.stop("stopped", std::nullopt, true);
}

bool LoadRuns::running(const std::string& id) const
{
    std::lock_guard lock(m_lock);
    return m_runs.contains(id);
}

std::shared_ptr<const Json> LoadRuns::cached_window(const std::string& id) const
{
    std::lock_guard lock(m_window_lock);
    return m_window && m_window->first == id ? m_window->second : nullptr;
}

void LoadRuns::cache_window(const std::string& id, std::shared_ptr<const Json> kept)
{
    std::lock_guard lock(m_window_lock);
    m_window.emplace(id, std::move(kept));
}

void LoadRuns::forget_window(const std::optional<std::string>& id)
{
    std::lock_guard lock(m_window_lock);
    if (!id || (m_window && m_window->first == *id))
        m_window.reset();
}

} // namespace lk::load
