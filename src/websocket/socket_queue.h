#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace lk::websocket {

// A frame to send: text as it is, or the bytes of a binary message.
struct OutgoingFrame {
    bool binary = false;
    std::string payload;
};

// A request to close the connection with this code and reason.
struct CloseRequest {
    std::uint16_t code = 1000;
    std::string reason;
};

using SocketCommand = std::variant<OutgoingFrame, CloseRequest>;

// The unbounded command queue of one connection's task: any thread puts,
// the task takes in order. Closed when the task ends; putting then fails.
class SocketQueue {
public:
    // Called after each put and at close, so the task wakes up; set by the task.
    void set_wake(std::function<void()> wake);

    // False when the queue is closed.
    bool put(SocketCommand command);
    std::optional<SocketCommand> take();
    void close();
    bool closed() const;

private:
    void wake_task(std::unique_lock<std::mutex>& lock);

    mutable std::mutex m_mutex;
    std::deque<SocketCommand> m_commands;
    std::function<void()> m_wake;
    bool m_closed = false;
};

} // namespace lk::websocket
