#include "httpd/permits.h"

namespace lk::httpd {

PermitPool::Permit::~Permit()
{
    m_pool->release();
}

void PermitPool::acquire(std::function<void(PermitPtr)> granted)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_free == 0) {
            m_waiters.push_back(std::move(granted));
            return;
        }
        --m_free;
    }
    granted(std::make_shared<Permit>(shared_from_this()));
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

void PermitPool::release()
{
    std::function<void(PermitPtr)> next;
    {
        std::lock_guard lock(m_mutex);
        if (m_waiters.empty()) {
            ++m_free;
            return;
        }
        next = std::move(m_waiters.front());
        m_waiters.pop_front();
    }
    // The freed permit passes straight to the first waiter.
    next(std::make_shared<Permit>(shared_from_this()));
}

} // namespace lk::httpd
