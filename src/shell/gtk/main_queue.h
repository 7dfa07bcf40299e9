#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace lk::shell::gtk {

// Tasks handed to the GTK main thread from any thread, run in the order posted.
// Thread-safe.
class MainQueue : public std::enable_shared_from_this<MainQueue> {
public:
    static std::shared_ptr<MainQueue> create() { return std::shared_ptr<MainQueue>(new MainQueue()); }
    void post(std::function<void()> task);

private:
    MainQueue() = default;
    static int run_pending(void* self);

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_tasks;
    bool m_scheduled = false;
};

} // namespace lk::shell::gtk
