/*
 * Keeps the stop record under one mutex and the wake-up count under another, so waking threads
 * does not contend with readers of the outcome.
 */
#include "load/run_control.h"

namespace lk::load {

void RunControl::stop(std::string reason, std::optional<std::string> message, bool abort)
{
    {
        std::lock_guard lock(m_lock);
        if (!m_reason) {
            m_reason = std::move(reason);
            m_message = std::move(message);
        }
    }
    // Set after the reason is stored, so a thread that sees the flag also finds an outcome.
    m_stop.store(true, std::memory_order_release);
    if (abort)
        m_cancel->store(true, std::memory_order_release);
    wake_all();
}

std::optional<std::pair<std::string, std::optional<std::string>>> RunControl::outcome() const
{
    std::lock_guard lock(m_lock);
    if (!m_reason)
        return std::nullopt;
    return std::pair {*m_reason, m_message};
}

void RunControl::wake_all()
{
    {
        std::lock_guard lock(m_wake_lock);
        ++m_wakes;
    }
    m_wake.notify_all();
}

void RunControl::wake_one()
{
    {
        std::lock_guard lock(m_wake_lock);
        ++m_wakes;
    }
    m_wake.notify_one();
}

void RunControl::wait_once_until(Clock::time_point deadline)
{
    std::unique_lock lock(m_wake_lock);
    // The count tells a real wake-up from a spurious one; changing it under the lock means none is
    // lost before the wait begins.
    std::uint32_t seen = m_wakes;
    m_wake.wait_until(lock, deadline, [&] { return m_wakes != seen; });
}

} // namespace lk::load
