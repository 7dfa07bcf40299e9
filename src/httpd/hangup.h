#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace lk::httpd {

// Raised once when the caller of a request closes its connection before the
// answer was written, so a handler can give up what it waits for.
class Hangup {
public:
    bool raised() const;
    // Runs `action` when the caller hangs up, at once when it already has; on
    // the connection's thread, so it should only hand work over.
    void on_raise(std::function<void()> action);
    void raise();
    // The answer went out: the actions are dropped unrun.
    void retire();

private:
    mutable std::mutex m_mutex;
    bool m_raised = false;
    std::vector<std::function<void()>> m_actions;
};

} // namespace lk::httpd
