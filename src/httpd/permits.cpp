/*
 * Hands out a fixed number of permits and queues callbacks while none is free. Destroying a permit
 * calls release, which gives the slot to the oldest waiter or, with nobody waiting, raises the
 * free count; so the count is zero whenever the queue is not empty. Callbacks run after the mutex
 * is unlocked, because they may acquire again or drop their permit, and both take the same mutex.
 */
#include "httpd/permits.h"

#include <algorithm>

namespace lk::httpd {

PermitPool::Permit::~Permit() { m_pool->release(); }

PermitPool::Ticket PermitPool::acquire(std::function<void(PermitPtr)> granted)
{
    Ticket ticket = 0;
    {
        std::lock_guard lock(m_mutex);
        // A ticket is drawn even when the permit is granted at once; withdrawing it later finds no
        // waiter and answers false.
        ticket = m_next_ticket++;
        if (m_free == 0) {
            m_waiters.push_back({ticket, std::move(granted)});
            m_queue_changed.notify_all();
            return ticket;
        }
        --m_free;
    }
    granted(std::make_shared<Permit>(shared_from_this()));
    return ticket;
}

bool PermitPool::withdraw(Ticket ticket)
{
    // Outlives the lock below, so the callback's captures are destroyed after unlocking; a
    // captured permit would otherwise re-enter release and deadlock.
    std::function<void(PermitPtr)> dropped;
    std::lock_guard lock(m_mutex);
    auto waiter = std::find_if(m_waiters.begin(), m_waiters.end(), [&](const Waiter& w) { return w.ticket == ticket; });
    if (waiter == m_waiters.end())
        return false;
    dropped = std::move(waiter->granted);
    m_waiters.erase(waiter);
    m_queue_changed.notify_all();
    return true;
}

PermitPool::PermitPtr PermitPool::try_acquire()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_free == 0)
            return nullptr;
        --m_free;
    }
    return std::make_shared<Permit>(shared_from_this());
}

std::size_t PermitPool::available() const
{
    std::lock_guard lock(m_mutex);
    return m_free;
}

std::size_t PermitPool::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_waiters.size();
}

bool PermitPool::wait_until_waiting(std::size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    // Tests for equality: a queue already longer than `count` has to shrink back to it.
    return m_queue_changed.wait_for(lock, limit, [&] { return m_waiters.size() == count; });
}

void PermitPool::release()
{
    std::function<void(PermitPtr)> next;
    {
        std::lock_guard lock(m_mutex);
        if (m_waiters.empty()) {
            ++m_free;
            return;
        }
        next = std::move(m_waiters.front().granted);
        m_waiters.pop_front();
        m_queue_changed.notify_all();
    }
    // The freed permit passes straight to the first waiter.
    next(std::make_shared<Permit>(shared_from_this()));
}

} // namespace lk::httpd
