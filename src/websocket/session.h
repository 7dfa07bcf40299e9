#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>

#include "websocket/closing_stream.h"
#include "websocket/connection.h"
#include "websocket/event_outbox.h"
#include "websocket/socket_events.h"
#include "websocket/socket_queue.h"

namespace lk::websocket {

using SessionClock = std::chrono::steady_clock;

// What the reader and the writer of one open connection share, on its strand.
struct Session {
    std::shared_ptr<EventOutbox> outbox;
    std::shared_ptr<SocketQueue> queue;
    std::shared_ptr<boost::asio::steady_timer> wake;
    std::optional<CloseRequest> close_sent;
    bool reading = true;
    // The error and the close, sent once the connection has left the table.
    std::vector<SocketEvent> ending;
};

// The two ways a connected stream becomes a WebSocket, each in a file of its own
// so that they compile apart: directly, or after a TLS handshake with the target's
// host checks. Each reads and writes until the socket closes.
boost::asio::awaitable<void> run_plain_socket(
    ClosingStream tcp, ConnectionStart& start, Session& session, SessionClock::time_point began);
boost::asio::awaitable<void> run_tls_socket(
    ClosingStream tcp, ConnectionStart& start, Session& session, SessionClock::time_point began);

} // namespace lk::websocket
