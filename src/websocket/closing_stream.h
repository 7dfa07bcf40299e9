#pragma once

#include <array>
#include <chrono>
#include <memory>

#include <boost/asio/compose.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

namespace lk::websocket {

// How long the other side has to finish the close handshake once it began,
// whoever began it; then the connection is dropped.
inline constexpr std::chrono::seconds close_deadline {5};

// The TCP stream of a socket. Unlike the plain stream, its teardown after a
// close frame waits for the other side's end at most `close_deadline`: a server
// that ignores the close (after a 1007 or 1009 of ours) cannot keep it open.
class ClosingStream : public boost::beast::tcp_stream {
public:
    using boost::beast::tcp_stream::tcp_stream;
    explicit ClosingStream(boost::beast::tcp_stream&& stream) : boost::beast::tcp_stream(std::move(stream)) { }
};

namespace detail {

inline void drop(ClosingStream& stream)
{
    boost::beast::error_code ignored;
    stream.expires_never();
    stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    stream.socket().close(ignored);
}

} // namespace detail

// Found by argument lookup from the WebSocket stream: reads what is left
// until the other side ends or the deadline passes, then closes.
template <typename Handler>
auto async_teardown(boost::beast::role_type, ClosingStream& stream, Handler&& handler)
{
    stream.expires_after(close_deadline);
    auto buffer = std::make_unique<std::array<char, 2048>>();
    return boost::asio::async_compose<Handler, void(boost::beast::error_code)>(
        [&stream, buffer = std::move(buffer)](auto& self, boost::beast::error_code error = {}, std::size_t = 0) {
            if (!error)
                return stream.async_read_some(boost::asio::buffer(*buffer), std::move(self));
            // The end of the stream and the deadline both finish the close.
            detail::drop(stream);
            self.complete({});
        },
        handler, stream);
}

template <typename Handler>
auto async_teardown(boost::beast::role_type, boost::beast::ssl_stream<ClosingStream>& stream, Handler&& handler)
{
    auto& lowest = stream.next_layer();
    lowest.expires_after(close_deadline);
    bool started = false;
    return boost::asio::async_compose<Handler, void(boost::beast::error_code)>(
        [&stream, &lowest, started](auto& self, boost::beast::error_code = {}) mutable {
            if (!started) {
                started = true;
                return stream.async_shutdown(std::move(self));
            }
            detail::drop(lowest);
            self.complete({});
        },
        handler, stream);
}

} // namespace lk::websocket
