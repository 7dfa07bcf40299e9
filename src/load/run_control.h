#pragma once

// The stop state every thread of a run shares: the first stop reason and its message,
// the stop and cancel flags, and the wake-ups of waiting user threads.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace lk::load {

class RunControl {
public:
    using Clock = std::chrono::steady_clock;

    RunControl() : m_cancel(std::make_shared<std::atomic<bool>>(false)) { }

    // Keeps the first reason and its message; sets the stop flag, the cancel flag when
    // aborting, and wakes every waiter. Any thread, any number of times.
    void stop(std::string reason, std::optional<std::string> message, bool abort);
    // The recorded reason and message; none before the first stop.
    std::optional<std::pair<std::string, std::optional<std::string>>> outcome() const;

    bool stopping() const { return m_stop.load(std::memory_order_acquire); }
    bool cancelled() const { return m_cancel->load(std::memory_order_acquire); }
    // The flag every transfer of the run watches.
    const std::shared_ptr<std::atomic<bool>>& cancel_flag() const { return m_cancel; }

    void wake_all();
    void wake_one();
    // Waits until woken, `done()` holds or the deadline passes; true when `done()` held.
    template <typename Done>
    bool wait_until(Clock::time_point deadline, Done done)
    {
        std::unique_lock lock(m_wake_lock);
        return m_wake.wait_until(lock, deadline, done);
    }
    // One timed wait that any wake-up ends early.
    void wait_once_until(Clock::time_point deadline);

private:
    mutable std::mutex m_lock;
    std::optional<std::string> m_reason;
    std::optional<std::string> m_message;
    std::atomic<bool> m_stop {false};
    std::shared_ptr<std::atomic<bool>> m_cancel;
    std::mutex m_wake_lock;
    std::condition_variable m_wake;
    std::uint32_t m_wakes = 0;
};

} // namespace lk::load
