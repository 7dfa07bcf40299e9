/*
 * Hands commands from other threads to a connection's task under one mutex. Each put, and the
 * final close, also calls the wake function, so a waiting task looks at the queue again.
 */
#include "websocket/socket_queue.h"

namespace lk::websocket {

void SocketQueue::set_wake(std::function<void()> wake)
{
    std::lock_guard lock(m_mutex);
    m_wake = std::move(wake);
}

bool SocketQueue::put(SocketCommand command)
{
    std::unique_lock lock(m_mutex);
    if (m_closed)
        return false;
    m_commands.push_back(std::move(command));
    wake_task(lock);
    return true;
}

std::optional<SocketCommand> SocketQueue::take()
{
    std::lock_guard lock(m_mutex);
    if (m_commands.empty())
        return std::nullopt;
    SocketCommand command = std::move(m_commands.front());
    m_commands.pop_front();
    return command;
}

void SocketQueue::close()
{
    std::unique_lock lock(m_mutex);
    m_closed = true;
    // Commands not yet taken are dropped.
    m_commands.clear();
    wake_task(lock);
}

bool SocketQueue::closed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

void SocketQueue::wake_task(std::unique_lock<std::mutex>& lock)
{
    // Copied and called after unlocking, so the wake function may use the queue itself without
    // deadlock.
    auto wake = m_wake;
    lock.unlock();
    if (wake)
        wake();
}

} // namespace lk::websocket
