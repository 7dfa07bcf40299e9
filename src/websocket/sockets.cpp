/*
 * Keeps the table of open connections and turns send and close requests into commands on their
 * queues. The table's mutex guards only the map; commands are put on a queue found earlier through
 * a shared pointer, so the queue stays alive even if its entry is removed meanwhile. Removing an
 * entry also signals close_all, which waits for the table to empty.
 */
#include "websocket/sockets.h"

#include <vector>

#include "support/base64.h"
#include "support/utf8.h"

namespace lk::websocket {

namespace {

constexpr const char* not_open = "The socket is not open";
constexpr const char* closed = "The socket is closed";

} // namespace

// Only queues the requests; unlike close_all, it does not wait for the tasks to end.
Sockets::~Sockets()
{
    for (const auto& [id, queue] : m_queues)
        queue->put(CloseRequest {1001, {}});
}

bool Sockets::add(const std::string& conn_id, std::shared_ptr<SocketQueue> queue)
{
    std::lock_guard lock(m_mutex);
    // A taken id keeps its present queue, and the new one is not stored.
    return m_queues.emplace(conn_id, std::move(queue)).second;
}

void Sockets::remove(const std::string& conn_id)
{
    {
        std::lock_guard lock(m_mutex);
        m_queues.erase(conn_id);
    }
    m_changed.notify_all();
}

std::shared_ptr<SocketQueue> Sockets::find(const std::string& conn_id) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_queues.find(conn_id);
    return it == m_queues.end() ? nullptr : it->second;
}

std::size_t Sockets::size() const
{
    std::lock_guard lock(m_mutex);
    return m_queues.size();
}

void Sockets::close_all(std::uint16_t code, std::chrono::milliseconds wait)
{
    // Works on a copy of the list so that the mutex is free while queues wake their tasks; those
    // tasks need it in remove.
    std::vector<std::shared_ptr<SocketQueue>> queues;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [id, queue] : m_queues)
            queues.push_back(queue);
    }
    for (const auto& queue : queues)
        queue->put(CloseRequest {code, {}});
    std::unique_lock lock(m_mutex);
    // Returns at the latest after the wait, even with entries left.
    m_changed.wait_for(lock, wait, [this] { return m_queues.empty(); });
}

std::optional<std::string> send_socket_message(Sockets& sockets, const std::string& conn_id, const WsOutgoing& message)
{
    OutgoingFrame frame {message.binary, message.text};
    if (message.binary) {
        auto decoded = base64_decode_checked(trim_unicode_space(message.text));
        if (decoded.is_error())
            return "Not base64: " + decoded.error().description;
        frame.payload = decoded.release_value();
    }
    auto queue = sockets.find(conn_id);
    if (!queue)
        return not_open;
    // The task may have closed the queue since the lookup, which gives a different message from an
    // unknown id.
    if (!queue->put(std::move(frame)))
        return closed;
    return std::nullopt;
}

std::optional<std::string> close_socket(
    Sockets& sockets, const std::string& conn_id, std::optional<std::uint16_t> code, std::optional<std::string> reason)
{
    auto queue = sockets.find(conn_id);
    if (!queue)
        return not_open;
    if (!queue->put(CloseRequest {code.value_or(1000), reason.value_or("")}))
        return closed;
    return std::nullopt;
}

} // namespace lk::websocket
