#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace lk::httpd {

// A counting semaphore whose waiters are callbacks, so no thread blocks.
class PermitPool : public std::enable_shared_from_this<PermitPool> {
public:
    explicit PermitPool(std::size_t permits) : m_free(permits) { }

    // A held permit; it returns to the pool when destroyed.
    class Permit {
    public:
        explicit Permit(std::shared_ptr<PermitPool> pool) : m_pool(std::move(pool)) { }
        ~Permit();
        Permit(const Permit&) = delete;
        Permit& operator=(const Permit&) = delete;

    private:
        std::shared_ptr<PermitPool> m_pool;
    };
    using PermitPtr = std::shared_ptr<Permit>;
    // A place in the queue of waiters.
    using Ticket = std::uint64_t;

    // Calls `granted` with a permit now or as soon as one is free; the call
    // happens on the thread that frees the permit, so it should only post work.
    Ticket acquire(std::function<void(PermitPtr)> granted);
    // Leaves the queue: true when the waiter was still waiting and will never be called.
    bool withdraw(Ticket ticket);
    // A permit now, or none when every permit is held.
    PermitPtr try_acquire();
    std::size_t available() const;
    std::size_t waiting() const;
    // Waits until `count` callers are queued, at most `limit`: false when they never were.
    bool wait_until_waiting(std::size_t count, std::chrono::milliseconds limit) const;

private:
    void release();

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_queue_changed;
    std::size_t m_free;
    struct Waiter {
        Ticket ticket;
        std::function<void(PermitPtr)> granted;
    };
    std::deque<Waiter> m_waiters;
    Ticket m_next_ticket = 1;
};

} // namespace lk::httpd
