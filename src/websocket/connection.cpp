#include "websocket/connection.h"

#include <chrono>
#include <optional>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "support/ascii_text.h"
#include "websocket/closing_stream.h"
#include "websocket/event_outbox.h"
#include "websocket/socket_events.h"
#include "websocket/tls_context.h"
#include "websocket/transport.h"

namespace lk::websocket {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ws = beast::websocket;
using namespace asio::experimental::awaitable_operators;
using boost::system::error_code;

namespace {

constexpr auto awaitable_tuple = asio::as_tuple(asio::use_awaitable);

using Clock = std::chrono::steady_clock;

// What the reader and the writer of one open connection share, on its strand.
struct Session {
    std::shared_ptr<EventOutbox> outbox;
    std::shared_ptr<SocketQueue> queue;
    std::shared_ptr<asio::steady_timer> wake;
    std::optional<CloseRequest> close_sent;
    bool reading = true;
    // The error and the close, sent once the connection has left the table.
    std::vector<SocketEvent> ending;
};

// Headers the handshake writes itself; the user's copies would break it.
bool handshake_header(std::string_view name)
{
    std::string lower = ascii_lower(name);
    return lower == "host" || lower == "upgrade" || lower == "connection" || lower == "sec-websocket-key" ||
        lower == "sec-websocket-version" || lower == "sec-websocket-extensions" || lower == "sec-websocket-protocol";
}

HeaderList header_list(const ws::response_type& response)
{
    HeaderList out;
    for (const auto& field : response)
        out.emplace_back(std::string(field.name_string()), std::string(field.value()));
    return out;
}

std::string joined(const std::vector<std::string>& protocols)
{
    std::string out;
    for (const auto& protocol : protocols)
        out += (out.empty() ? "" : ", ") + protocol;
    return out;
}

template <typename Stream>
void prepare(ws::stream<Stream>& socket, const WsRequest& request, std::chrono::milliseconds timeout)
{
    ws::stream_base::timeout limits {timeout, ws::stream_base::none(), false};
    socket.set_option(limits);
    socket.read_message_max(max_incoming_message);
    socket.auto_fragment(false);
    auto headers = request.headers;
    std::string protocols = joined(request.protocols);
    socket.set_option(ws::stream_base::decorator([headers, protocols](ws::request_type& handshake) {
        handshake.set(beast::http::field::user_agent, "Larkspire");
        for (const auto& header : headers) {
            if (!handshake_header(header.key))
                handshake.insert(header.key, header.value);
        }
        if (!protocols.empty())
            handshake.set(beast::http::field::sec_websocket_protocol, protocols);
    }));
}

template <typename Stream>
asio::awaitable<void> read_loop(ws::stream<Stream>& socket, Session& session)
{
    beast::flat_buffer buffer;
    error_code error;
    for (;;) {
        auto [failure, size] = co_await socket.async_read(buffer, awaitable_tuple);
        if (failure) {
            error = failure;
            break;
        }
        auto data = buffer.cdata();
        std::string_view payload(static_cast<const char*>(data.data()), data.size());
        session.outbox->push(message_event(false, !socket.got_text(), payload));
        buffer.consume(buffer.size());
    }
    if (error == ws::error::closed) {
        const auto& reason = socket.reason();
        std::optional<std::uint16_t> code;
        if (reason.code != ws::close_code::none)
            code = static_cast<std::uint16_t>(reason.code);
        session.ending.push_back(closed_event(code, std::string(reason.reason.c_str()), !session.close_sent));
    } else if (error == ws::error::message_too_big) {
        session.ending.push_back(error_event("The server sent a message larger than 16 MiB, the most a socket takes: "
                                             "the connection is closed"));
        session.ending.push_back(closed_event(1009, "", false));
    } else if (session.close_sent) {
        session.ending.push_back(closed_event(session.close_sent->code, session.close_sent->reason, false));
    } else {
        session.ending.push_back(error_event("The connection broke: " + failure_text(error)));
        session.ending.push_back(closed_event(1006, "", false));
    }
    session.reading = false;
    session.wake->cancel();
}

template <typename Stream>
asio::awaitable<void> write_loop(ws::stream<Stream>& socket, Session& session)
{
    while (session.reading) {
        auto command = session.queue->take();
        if (!command) {
            session.wake->expires_at(asio::steady_timer::time_point::max());
            co_await session.wake->async_wait(awaitable_tuple);
            continue;
        }
        if (auto* close = std::get_if<CloseRequest>(&*command)) {
            session.close_sent = *close;
            ws::close_reason reason;
            reason.code = close->code;
            reason.reason = close->reason;
            co_await socket.async_close(reason, awaitable_tuple);
            co_return;
        }
        auto& frame = std::get<OutgoingFrame>(*command);
        socket.binary(frame.binary);
        auto [error, written] = co_await socket.async_write(asio::buffer(frame.payload), awaitable_tuple);
        if (error)
            co_return;
        session.outbox->push(message_event(true, frame.binary, frame.payload), EventOutbox::Urgency::CanWait);
    }
}

// Opens the WebSocket on a connected stream, then reads and writes until it closes.
template <typename Stream>
asio::awaitable<void> run_socket(
    ws::stream<Stream>& socket, ConnectionStart& start, Session& session, Clock::time_point began)
{
    auto timeout = std::chrono::milliseconds(
        start.request.timeout_ms ? start.request.timeout_ms : default_open_timeout_ms);
    prepare(socket, start.request, timeout);
    ws::response_type response;
    auto [error] = co_await socket.async_handshake(
        response, start.target.host_header, start.target.path, awaitable_tuple);
    if (error) {
        if (error == ws::error::upgrade_declined) {
            std::string status = std::to_string(response.result_int()) + " " + std::string(response.reason());
            session.ending.push_back(handshake_error_event(
                "The server did not open a WebSocket: HTTP " + status, response.result_int(), header_list(response)));
        } else {
            session.ending.push_back(error_event("The WebSocket handshake failed: " + failure_text(error)));
        }
        session.ending.push_back(closed_event(std::nullopt, "", false));
        co_return;
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count();
    std::string protocol(response[beast::http::field::sec_websocket_protocol]);
    session.outbox->push(connected_event(ms, response.result_int(), header_list(response), protocol));
    // From now on the limit bounds a close handshake, ours or the server's.
    socket.set_option(ws::stream_base::timeout {close_deadline, ws::stream_base::none(), false});
    auto reading = read_loop(socket, session);
    auto writing = write_loop(socket, session);
    co_await (std::move(reading) && std::move(writing));
}

void set_host_checks(SSL* ssl, const WsTarget& target, bool verify)
{
    if (!is_ip_literal(target.host))
        SSL_set_tlsext_host_name(ssl, target.host.c_str());
    if (!verify)
        return;
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    if (is_ip_literal(target.host))
        X509_VERIFY_PARAM_set1_ip_asc(param, target.host.c_str());
    else
        SSL_set1_host(ssl, target.host.c_str());
}

asio::awaitable<Opened> open_tls(beast::ssl_stream<ClosingStream>& stream, const ConnectionStart& start)
{
    set_host_checks(stream.native_handle(), start.target, start.request.verify_tls);
    auto [error] = co_await stream.async_handshake(asio::ssl::stream_base::client, awaitable_tuple);
    if (error)
        co_return "The TLS handshake failed: " + failure_text(error);
    co_return Opened {};
}

asio::awaitable<void> run_connection(ConnectionStart start, Session& session)
{
    auto began = Clock::now();
    auto executor = co_await asio::this_coro::executor;
    auto timeout = std::chrono::milliseconds(
        start.request.timeout_ms ? start.request.timeout_ms : default_open_timeout_ms);
    ClosingStream tcp(executor);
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
    if (!start.target.tls) {
        ws::stream<ClosingStream> socket(std::move(tcp));
        beast::get_lowest_layer(socket).expires_never();
        co_await run_socket(socket, start, session, began);
        co_return;
    }
    asio::ssl::context context(asio::ssl::context::tls_client);
    auto configured = configure_tls(context, start.rules, start.request.verify_tls);
    if (configured.is_error()) {
        session.ending.push_back(error_event(configured.error()));
        session.ending.push_back(closed_event(std::nullopt, "", false));
        co_return;
    }
    ws::stream<beast::ssl_stream<ClosingStream>> socket(std::move(tcp), context);
    auto secured = co_await open_tls(socket.next_layer(), start);
    if (secured.is_error()) {
        session.ending.push_back(error_event(secured.error()));
        session.ending.push_back(closed_event(std::nullopt, "", false));
        co_return;
    }
    beast::get_lowest_layer(socket).expires_never();
    co_await run_socket(socket, start, session, began);
}

// The task: the connection, then its entry leaves the table and the last events go out.
asio::awaitable<void> connection_task(ConnectionStart start, std::shared_ptr<Session> session)
{
    std::string conn_id = start.request.conn_id;
    auto queue = start.queue;
    auto sockets = start.sockets;
    try {
        co_await run_connection(std::move(start), *session);
    } catch (const std::exception& failure) {
        session->ending.push_back(error_event(failure.what()));
        session->ending.push_back(closed_event(std::nullopt, "", false));
    }
    queue->close();
    queue->set_wake(nullptr);
    if (auto table = sockets.lock())
        table->remove(conn_id);
    for (auto& event : session->ending)
        session->outbox->push(std::move(event));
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
    start.queue->set_wake([strand, wake] {
        asio::post(strand, [wake] {
            if (auto timer = wake.lock())
                timer->cancel();
        });
    });
    asio::co_spawn(strand, connection_task(std::move(start), session), [](std::exception_ptr) {});
}

} // namespace lk::websocket
