/*
 * Holds callbacks until the hang-up and runs them after unlocking, so an action may call back into
 * the same object without deadlock.
 */
#include "httpd/hangup.h"

namespace lk::httpd {

bool Hangup::raised() const
{
    std::lock_guard lock(m_mutex);
    return m_raised;
}

void Hangup::on_raise(std::function<void()> action)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_raised) {
            m_actions.push_back(std::move(action));
            return;
        }
    }
    action();
}

void Hangup::raise()
{
    std::vector<std::function<void()>> actions;
    {
        std::lock_guard lock(m_mutex);
        if (m_raised)
            return;
        m_raised = true;
        actions.swap(m_actions);
    }
    for (auto& action : actions)
        action();
}

void Hangup::retire()
{
    // Declared before the lock, so it is destroyed after the unlock and the captures' destructors
    // run without the mutex held.
    std::vector<std::function<void()>> dropped;
    std::lock_guard lock(m_mutex);
    dropped.swap(m_actions);
}

} // namespace lk::httpd
