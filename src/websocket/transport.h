#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include "http/connection_rules.h"
#include "support/result.h"
#include "websocket/ws_target.h"

namespace lk::websocket {

using Opened = Result<void, std::string>;

// Connects the stream to the target: directly, or through the proxy of the
// rules (an HTTP proxy by CONNECT with basic credentials, or SOCKS5). The
// stream's own deadline bounds every step.
boost::asio::awaitable<Opened> open_transport(
    boost::beast::tcp_stream& stream, const http::ConnectionRules& rules, const WsTarget& target);

// The text of a network failure.
std::string failure_text(const boost::system::error_code& error);

} // namespace lk::websocket
