#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "websocket/socket_queue.h"

namespace lk::websocket {

// A message of `ws_send`: a text frame, or a binary frame from base64.
struct WsOutgoing {
    bool binary = false;
    std::string text; // the text, or the base64 of the bytes
};

// The open connections: connId to the command queue of the connection's task.
// An entry exists while the task runs; the task takes it out when it ends.
class Sockets {
public:
    Sockets() = default;
    // Asks the connections still open to close with 1001 (going away).
    ~Sockets();
    Sockets(const Sockets&) = delete;
    Sockets& operator=(const Sockets&) = delete;

    // False when the connId is taken.
    bool add(const std::string& conn_id, std::shared_ptr<SocketQueue> queue);
    void remove(const std::string& conn_id);
    std::shared_ptr<SocketQueue> find(const std::string& conn_id) const;
    std::size_t size() const;

    // Asks every connection to close with the code and waits until their tasks
    // have ended, at most for the wait.
    void close_all(std::uint16_t code, std::chrono::milliseconds wait);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, std::shared_ptr<SocketQueue>> m_queues;
};

// Queues a message on the connection; the failure's text otherwise.
std::optional<std::string> send_socket_message(Sockets& sockets, const std::string& conn_id, const WsOutgoing& message);
// Queues a close request (1000 and the empty reason by default); the failure's text otherwise.
std::optional<std::string> close_socket(
    Sockets& sockets, const std::string& conn_id, std::optional<std::uint16_t> code, std::optional<std::string> reason);

} // namespace lk::websocket
