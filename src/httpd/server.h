#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

#include "httpd/exchange.h"
#include "httpd/permits.h"
#include "support/result.h"

namespace lk::httpd {

class Connection;

struct ServerOptions {
    // The body limit of a request, asked when its header has arrived.
    std::function<std::uint64_t()> body_limit = [] { return std::uint64_t(1) << 20; };
    // Open connections hold one permit each; none means no limit.
    std::shared_ptr<PermitPool> permits;
    // With fewer free permits than this, a new connection closes after one exchange.
    std::size_t keep_alive_threshold = 0;
    // How long a connection may take to send a request's header, counted from
    // when it was opened or its last answer was written. Idle and trickling
    // callers are closed then, and give their permit back.
    std::chrono::milliseconds header_timeout {10000};
};

// The listening sockets of one port: 127.0.0.1 and, when it could be bound, [::1].
struct Listeners {
    boost::asio::ip::tcp::acceptor v4;
    std::optional<boost::asio::ip::tcp::acceptor> v6;
    std::uint16_t port = 0;
};

// Binds 127.0.0.1:port, then [::1] on the same port. "Address in use" on
// either fails; any other failure on [::1] leaves it out.
Result<Listeners, boost::system::error_code> bind_loopback(boost::asio::io_context& io, std::uint16_t port);

// An HTTP/1.1 server on loopback listeners: persistent connections,
// pipelining, "Expect: 100-continue", chunked bodies and any method token.
// Each request goes to the handler; one request at a time per connection.
class Server : public std::enable_shared_from_this<Server> {
public:
    static std::shared_ptr<Server> start(
        boost::asio::io_context& io, Listeners listeners, ServerOptions options, Handler handler);
    ~Server();

    std::uint16_t port() const { return m_port; }
    // Closes the listeners and drops every open connection at once.
    void stop();

    // Used by connections.
    void forget(Connection* connection);
    const ServerOptions& options() const { return m_options; }
    const Handler& handler() const { return m_handler; }

    Server(boost::asio::io_context& io, Listeners listeners, ServerOptions options, Handler handler);

private:
    void accept_next(boost::asio::ip::tcp::acceptor& acceptor);
    void accept_with(boost::asio::ip::tcp::acceptor& acceptor, PermitPool::PermitPtr permit);

    boost::asio::io_context& m_io;
    Listeners m_listeners;
    std::uint16_t m_port;
    ServerOptions m_options;
    Handler m_handler;
    std::mutex m_mutex;
    bool m_stopped = false;
    std::set<std::shared_ptr<Connection>> m_connections;
};

// The Host header names this computer (localhost, 127.0.0.1 or [::1]) at the
// given port; an absent port counts as 80.
bool host_is_loopback(std::string_view host, std::uint16_t port);

} // namespace lk::httpd
