/*
 * Binds the loopback listeners and runs an accept loop on each. A round first obtains a permit
 * when a pool is set, then accepts one socket and hands both to a Connection, so at the limit new
 * callers wait in the kernel's backlog. Each acceptor has its own strand, on which its accepts and
 * its closing run, while m_mutex guards the stop flag and the connection set. Stopping sets the
 * flag first, so a socket accepted late is not added to the set.
 */
#include "httpd/server.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <boost/asio/post.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/strand.hpp>

#include "httpd/connection.h"
#include "support/unique_fd.h"

namespace lk::httpd {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// NOTE: a child process that inherits a listener keeps its port accepting
// connections after the server closed it, which nobody ever answers.
void close_on_exec(int fd) { ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC); }

// Creates the socket by hand so that close-on-exec holds from the start, leaving no gap in which
// another thread could start a child that inherits it. Each later step runs only if the one before
// succeeded.
Result<tcp::acceptor, boost::system::error_code> listen_on(net::io_context& io, const tcp::endpoint& endpoint)
{
    tcp::acceptor acceptor(net::make_strand(io));
    boost::system::error_code error;
    UniqueFd fd(::socket(endpoint.protocol().family(), SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
    if (!fd.valid())
        return boost::system::error_code(errno, boost::system::system_category());
    acceptor.assign(endpoint.protocol(), fd.get(), error);
    if (error)
        return error;
    fd.release(); // the acceptor closes it from now on
    if (endpoint.address().is_v6())
        acceptor.set_option(net::ip::v6_only(true), error);
    // Lets a restart take the port while old connections linger in TIME_WAIT; it must be set
    // before bind to have that effect.
    if (!error)
        acceptor.set_option(net::socket_base::reuse_address(true), error);
    if (!error)
        acceptor.bind(endpoint, error);
    if (!error)
        acceptor.listen(net::socket_base::max_listen_connections, error);
    if (error)
        return error;
    return acceptor;
}

} // namespace

Result<Listeners, boost::system::error_code> bind_loopback(net::io_context& io, std::uint16_t port)
{
    auto v4 = TRY(listen_on(io, {net::ip::address_v4::loopback(), port}));
    boost::system::error_code error;
    // Port 0 lets the system choose, so the real number is read back: if IPv4 got 49731, IPv6 then
    // asks for 49731 as well.
    auto bound = v4.local_endpoint(error);
    if (error)
        return error;
    Listeners listeners {std::move(v4), std::nullopt, bound.port()};
    // If another program holds this port on [::1], callers that resolve localhost to IPv6 would
    // reach it instead, hence the failure for that one error.
    auto v6 = listen_on(io, {net::ip::address_v6::loopback(), bound.port()});
    if (v6.ok())
        listeners.v6.emplace(v6.release_value());
    else if (v6.error() == net::error::address_in_use)
        return v6.release_error();
    return listeners;
}

// m_port reads the member, not the moved parameter, so m_listeners must stay declared before
// m_port.
Server::Server(net::io_context& io, Listeners listeners, ServerOptions options, Handler handler)
    : m_io(io), m_listeners(std::move(listeners)), m_port(m_listeners.port), m_options(std::move(options)),
      m_handler(std::move(handler))
{
}

Server::~Server() = default;

std::shared_ptr<Server> Server::start(net::io_context& io, Listeners listeners, ServerOptions options, Handler handler)
{
    // The loops start after construction because accept_next needs shared_from_this, which does
    // not work inside a constructor. Posting puts the first round on the acceptor's strand.
    auto server = std::make_shared<Server>(io, std::move(listeners), std::move(options), std::move(handler));
    net::post(server->m_listeners.v4.get_executor(), [server] { server->accept_next(server->m_listeners.v4); });
    if (server->m_listeners.v6)
        net::post(server->m_listeners.v6->get_executor(), [server] { server->accept_next(*server->m_listeners.v6); });
    return server;
}

void Server::accept_next(tcp::acceptor& acceptor)
{
    if (!m_options.permits)
        return accept_with(acceptor, nullptr);
    // The queued callback holds the server weakly, so waiting for a permit does not keep it alive.
    // If the server is gone, the permit is dropped on return and goes back to the pool.
    std::weak_ptr<Server> weak = shared_from_this();
    m_options.permits->acquire([weak, &acceptor](PermitPool::PermitPtr permit) {
        auto self = weak.lock();
        if (!self)
            return;
        // The permit may arrive on whichever thread freed it, so the work moves to the strand.
        // `acceptor` is a member of the server, and `self` keeps that reference valid.
        net::post(acceptor.get_executor(), [self, &acceptor, permit] { self->accept_with(acceptor, permit); });
    });
}

void Server::accept_with(tcp::acceptor& acceptor, PermitPool::PermitPtr permit)
{
    // The listener may have closed during the wait for a permit; returning gives the permit back
    // and ends this loop.
    if (!acceptor.is_open())
        return;
    acceptor.async_accept(net::make_strand(m_io),
        [self = shared_from_this(), &acceptor, permit](boost::system::error_code error, tcp::socket socket) {
            // An accept that finished just before the close reports no error, so the open state is
            // tested too.
            if (error == net::error::operation_aborted || !acceptor.is_open())
                return;
            if (!error) {
                close_on_exec(socket.native_handle());
                // Answers are written whole: nothing is gained by waiting to fill a segment.
                boost::system::error_code ignored;
                socket.set_option(tcp::no_delay(true), ignored);
                // Permits already taken by this connection and by the other listener's pending
                // accept are not counted as free: with 10 permits, two listeners and no other
                // connection, up to 8 remain here.
                bool keep_alive = !self->m_options.permits ||
                    self->m_options.permits->available() >= self->m_options.keep_alive_threshold;
                auto connection = std::make_shared<Connection>(std::move(socket), self, permit, keep_alive);
                // Inserting and running under one lock means stop sees the connection either not
                // at all or already running. The mutex is not recursive, so run must not call
                // forget directly.
                std::lock_guard lock(self->m_mutex);
                if (self->m_stopped)
                    return;
                self->m_connections.insert(connection);
                connection->run();
            }
            self->accept_next(acceptor);
        });
}

// Searches by raw pointer because the set is keyed by shared pointers. After stop has emptied the
// set, nothing is found and the call does nothing.
void Server::forget(Connection* connection)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (it->get() == connection) {
            m_connections.erase(it);
            return;
        }
    }
}

void Server::stop()
{
    // Takes the connections out of the set so they are closed without the lock; one that calls
    // forget while closing would otherwise deadlock.
    std::set<std::shared_ptr<Connection>> open;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped)
            return;
        m_stopped = true;
        open.swap(m_connections);
    }
    auto close_acceptor = [self = shared_from_this()](tcp::acceptor& acceptor) {
        // Closing has to happen on the strand, since an acceptor must not be used from two threads
        // at once; `self` keeps it alive until then.
        net::post(acceptor.get_executor(), [self, &acceptor] {
            boost::system::error_code ignored;
            acceptor.close(ignored);
        });
    };
    close_acceptor(m_listeners.v4);
    if (m_listeners.v6)
        close_acceptor(*m_listeners.v6);
    for (const auto& connection : open)
        connection->close();
}

} // namespace lk::httpd
