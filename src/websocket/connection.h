#pragma once

#include <memory>

#include <boost/asio/io_context.hpp>

#include "http/connection_rules.h"
#include "shell/shell.h"
#include "websocket/sockets.h"
#include "websocket/ws_request.h"
#include "websocket/ws_target.h"

namespace lk::websocket {

// The largest message the socket takes; a bigger one closes it with 1009.
inline constexpr std::size_t max_incoming_message = 16 * 1024 * 1024;
// The opening's time limit when the request gives none.
inline constexpr std::uint64_t default_open_timeout_ms = 30'000;

// Everything one connection's task starts from. Its queue is already in the table.
struct ConnectionStart {
    WsRequest request;
    WsTarget target;
    http::ConnectionRules rules;
    shell::ChannelPtr channel;
    std::shared_ptr<SocketQueue> queue;
    // Weak: the table may go first, when the application ends.
    std::weak_ptr<Sockets> sockets;
};

// Starts the connection's task on the runtime: it opens the socket, reports on
// the channel, sends what its queue brings, and takes its entry out of the
// table when it ends.
void start_connection(boost::asio::io_context& io, ConnectionStart start);

} // namespace lk::websocket
