/*
 * Runs one WebSocket connection as a coroutine on a strand of its own. The starting function
 * builds the session and the queue's wake hook, then spawns the task, which opens the transport
 * and hands the stream to the TLS or the plain loop. A failed opening or an exception becomes an
 * error event followed by a closed event, both held in the session until the cleanup is done.
 */
#include "websocket/connection.h"

#include <chrono>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>

#include "websocket/closing_stream.h"
#include "websocket/event_outbox.h"
#include "websocket/session.h"
#include "websocket/socket_events.h"
#include "websocket/transport.h"

namespace lk::websocket {

namespace asio = boost::asio;
using boost::system::error_code;

namespace {

asio::awaitable<void> run_connection(ConnectionStart start, Session& session)
{
    auto began = SessionClock::now();
    auto executor = co_await asio::this_coro::executor;
    // A request with 0 gets the default of 30000 ms, not an immediate timeout.
    auto timeout = std::chrono::milliseconds(
        start.request.timeout_ms ? start.request.timeout_ms : default_open_timeout_ms);
    ClosingStream tcp(executor);
    // The limit stays on the stream until it is replaced; the plain path lifts it once the socket
    // is built.
    tcp.expires_after(timeout);
    auto opened = co_await open_transport(tcp, start.rules, start.target);
    if (opened.is_error()) {
        session.ending.push_back(error_event(opened.error()));
        session.ending.push_back(closed_event(std::nullopt, "", false));
        co_return;
    }
    // Small messages go out at once instead of waiting for the last one's acknowledgement.
    error_code ignored;
    tcp.socket().set_option(asio::ip::tcp::no_delay(true), ignored);
    if (start.target.tls)
        co_await run_tls_socket(std::move(tcp), start, session, began);
    else
        co_await run_plain_socket(std::move(tcp), start, session, began);
}

// The task: the connection, then its entry leaves the table and the last events go out.
asio::awaitable<void> connection_task(ConnectionStart start, std::shared_ptr<Session> session)
{
    // These are copied out first because start is moved into the connection below, while the
    // cleanup still needs them.
    std::string conn_id = start.request.conn_id;
    auto queue = start.queue;
    auto sockets = start.sockets;
    try {
        co_await run_connection(std::move(start), *session);
    } catch (const std::exception& failure) {
        session->ending.push_back(error_event(failure.what()));
        session->ending.push_back(closed_event(std::nullopt, "", false));
    }
    // The order matters: the queue closes and loses its hook, then the entry leaves the table, and
    // only then do the last events go out. Whoever receives the closed event finds the id already
    // removed.
    queue->close();
    queue->set_wake(nullptr);
    if (auto table = sockets.lock())
        table->remove(conn_id);
    for (auto& event : session->ending)
        session->outbox->push(std::move(event));
    // Without this, events pushed within 50 ms of the last batch would wait for the timer.
    session->outbox->flush();
}

} // namespace

void start_connection(asio::io_context& io, ConnectionStart start)
{
    Strand strand = asio::make_strand(io);
    auto session = std::make_shared<Session>();
    session->outbox = std::make_shared<EventOutbox>(strand, start.channel);
    session->queue = start.queue;
    session->wake = std::make_shared<asio::steady_timer>(strand);
    std::weak_ptr<asio::steady_timer> wake = session->wake;
    // The hook may be called from another thread, and a timer must not be used from two at once,
    // so the cancel is posted to the strand. The weak pointer makes a late wake do nothing after
    // the session is gone.
    start.queue->set_wake([strand, wake] {
        asio::post(strand, [wake] {
            if (auto timer = wake.lock())
                timer->cancel();
        });
    });
    // The coroutine takes both arguments by value, so its frame owns them after this function
    // returns.
    asio::co_spawn(strand, connection_task(std::move(start), session), [](std::exception_ptr) {});
}

} // namespace lk::websocket
