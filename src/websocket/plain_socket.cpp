/*
 * Makes a connected stream a WebSocket without TLS and runs the shared loop on it. The opening's
 * deadline is lifted first, or it would later cut off a working connection.
 */
#include <boost/beast/websocket.hpp>

#include "websocket/session.h"
#include "websocket/socket_loop.h"

namespace lk::websocket {

boost::asio::awaitable<void> run_plain_socket(
    ClosingStream tcp, ConnectionStart& start, Session& session, SessionClock::time_point began)
{
    boost::beast::websocket::stream<ClosingStream> socket(std::move(tcp));
    boost::beast::get_lowest_layer(socket).expires_never();
    co_await socket_loop::run_socket(socket, start, session, began);
}

} // namespace lk::websocket
