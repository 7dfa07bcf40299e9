/*
 * Keeps track of running sends so that another thread can cancel them, and holds recent response
 * bodies within a count and a byte limit. A send is registered, may add a stop action once its
 * transfer runs, and is unregistered at the end. A cancel sets the flag first and then runs the
 * stop action, with no lock held.
 */
#include "http/http_state.h"

namespace lk::http {

CancelFlag HttpState::register_send(const std::string& exec_id)
{
    auto flag = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(m_cancel_mutex);
    m_cancels[exec_id] = Running {flag, {}};
    return flag;
}

void HttpState::on_cancel(const std::string& exec_id, const CancelFlag& flag, std::function<void()> stop)
{
    {
        std::lock_guard lock(m_cancel_mutex);
        auto it = m_cancels.find(exec_id);
        // The id may by now belong to a newer send, so the identity of the flag decides whether
        // the action is stored.
        if (it != m_cancels.end() && it->second.flag == flag)
            it->second.stop = stop;
    }
    // A cancel that came before the action was stored found nothing to run, so it is made up for
    // here. If the cancel falls between storing and this check, both sides call stop, which
    // therefore has to allow two calls.
    if (flag->load())
        stop();
}

void HttpState::unregister_send(const std::string& exec_id)
{
    std::lock_guard lock(m_cancel_mutex);
    m_cancels.erase(exec_id);
}

bool HttpState::cancel_send(const std::string& exec_id)
{
    std::function<void()> stop;
    {
        std::lock_guard lock(m_cancel_mutex);
        auto it = m_cancels.find(exec_id);
        if (it == m_cancels.end())
            return false;
        it->second.flag->store(true);
        // Copied out so that it runs after the lock is released; a stop action that calls back
        // into the registry would otherwise deadlock.
        stop = it->second.stop;
    }
    if (stop)
        stop();
    return true;
}

void HttpState::keep_body(KeptBody entry)
{
    std::lock_guard lock(m_bodies_mutex);
    m_kept_bytes += entry.body ? entry.body->size() : 0;
    m_bodies.push_back(std::move(entry));
    // The byte limit alone does not remove the newest body: a single one of 600 MiB stays until
    // the next arrives.
    while (m_bodies.size() > max_kept_bodies || (m_kept_bytes > max_kept_bytes && m_bodies.size() >= 2)) {
        m_kept_bytes -= m_bodies.front().body ? m_bodies.front().body->size() : 0;
        m_bodies.pop_front();
    }
}

SharedBytes HttpState::find_kept_body(const std::string& exec_id) const
{
    std::lock_guard lock(m_bodies_mutex);
    for (const auto& entry : m_bodies) {
        // An entry without a body gives an empty string, so null means only that the id was not
        // found.
        if (entry.exec_id == exec_id)
            return entry.body ? entry.body : std::make_shared<const std::string>();
    }
    return nullptr;
}

std::size_t HttpState::kept_count() const
{
    std::lock_guard lock(m_bodies_mutex);
    return m_bodies.size();
}

} // namespace lk::http
