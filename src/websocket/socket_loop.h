/*
 * Runs one WebSocket over a stream that is already connected. run_socket sets the stream up
 * through prepare, performs the handshake, then runs read_loop and write_loop together on one
 * Session until both return; a failed handshake never starts them. Received messages, and sent
 * ones once written, go to session.outbox, while the events that tell how the connection ended
 * gather in session.ending. The reader settles that ending: it clears session.reading and wakes
 * the writer, which leaves its own close request in session.close_sent for the reader to consult.
 */
#pragma once

// The life of an open WebSocket over any stream: the handshake, then the reader
// and the writer side by side until it closes. Included by the plain and the TLS path.
#include <chrono>
#include <string>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "support/ascii_text.h"
#include "websocket/session.h"
#include "websocket/transport.h"

namespace lk::websocket::socket_loop {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ws = beast::websocket;
using namespace asio::experimental::awaitable_operators;
using boost::system::error_code;

// Makes an awaited operation return its error as a value instead of throwing, so the loops can
// turn it into events.
inline constexpr auto awaitable_tuple = asio::as_tuple(asio::use_awaitable);

// Headers the handshake writes itself; the user's copies would break it.
inline bool handshake_header(std::string_view name)
{
    // Header names are case-insensitive, so "Host" and "HOST" must both match.
    std::string lower = ascii_lower(name);
    return lower == "host" || lower == "upgrade" || lower == "connection" || lower == "sec-websocket-key" ||
        lower == "sec-websocket-version" || lower == "sec-websocket-extensions" || lower == "sec-websocket-protocol";
}

// Keeps repeated fields as separate pairs, so two Set-Cookie headers stay two entries.
inline HeaderList header_list(const ws::response_type& response)
{
    HeaderList out;
    for (const auto& field : response)
        out.emplace_back(std::string(field.name_string()), std::string(field.value()));
    return out;
}

// Builds the value of one header: {"chat", "v2"} becomes "chat, v2", and an empty list gives an
// empty string, which prepare takes as no header at all.
inline std::string joined(const std::vector<std::string>& protocols)
{
    std::string out;
    for (const auto& protocol : protocols)
        out += (out.empty() ? "" : ", ") + protocol;
    return out;
}

template <typename Stream>
void prepare(ws::stream<Stream>& socket, const WsRequest& request, std::chrono::milliseconds timeout)
{
    // Only the opening handshake is bounded; with no idle limit and no keep-alive pings, a silent
    // connection may stay open.
    ws::stream_base::timeout limits {timeout, ws::stream_base::none(), false};
    socket.set_option(limits);
    socket.read_message_max(max_incoming_message);
    // Each outgoing message leaves as a single frame.
    socket.auto_fragment(false);
    auto headers = request.headers;
    std::string protocols = joined(request.protocols);
    // The stream keeps this callback and runs it when it builds the handshake request, so the
    // callback owns copies of the headers and protocols.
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
        // Completes once per whole message, joining its frames; control frames such as pings are
        // answered inside the read.
        auto [failure, size] = co_await socket.async_read(buffer, awaitable_tuple);
        if (failure) {
            error = failure;
            break;
        }
        // A flat_buffer holds its bytes in one piece, so a single view covers the message. The
        // view is valid only until the consume below, without which the next message would be
        // appended to this one.
        auto data = buffer.cdata();
        std::string_view payload(static_cast<const char*>(data.data()), data.size());
        session.outbox->push(message_event(false, !socket.got_text(), payload));
        buffer.consume(buffer.size());
    }
    // Picks the closing events by how the read ended: a close frame, an oversized message, a close
    // of ours that got no clean answer, or a broken connection.
    if (error == ws::error::closed) {
        const auto& reason = socket.reason();
        std::optional<std::uint16_t> code;
        // A close frame may carry no code; the event then has none either, rather than a zero.
        if (reason.code != ws::close_code::none)
            code = static_cast<std::uint16_t>(reason.code);
        // The server counts as the one that closed only if the writer had not already recorded a
        // close of ours.
        session.ending.push_back(closed_event(code, std::string(reason.reason.c_str()), !session.close_sent));
    } else if (error == ws::error::message_too_big) {
        session.ending.push_back(error_event("The server sent a message larger than 16 MiB, the most a socket takes: "
                                             "the connection is closed"));
        session.ending.push_back(closed_event(1009, "", false));
    } else if (session.close_sent) {
        // The read ended without the server's close frame after we asked to close, for example at
        // the deadline. The event then carries the code we sent instead of reporting a break with
        // 1006.
        session.ending.push_back(closed_event(session.close_sent->code, session.close_sent->reason, false));
    } else {
        session.ending.push_back(error_event("The connection broke: " + failure_text(error)));
        session.ending.push_back(closed_event(1006, "", false));
    }
    // The flag goes down before the wake-up, because the woken writer tests it to decide whether
    // to leave its loop.
    session.reading = false;
    session.wake->cancel();
}

template <typename Stream>
asio::awaitable<void> write_loop(ws::stream<Stream>& socket, Session& session)
{
    while (session.reading) {
        auto command = session.queue->take();
        if (!command) {
            // The timer never expires by itself: it serves as a signal, and cancelling it ends the
            // wait. The loop then looks at the reading flag and the queue again, so a wake-up with
            // nothing queued does no harm.
            session.wake->expires_at(asio::steady_timer::time_point::max());
            co_await session.wake->async_wait(awaitable_tuple);
            continue;
        }
        if (auto* close = std::get_if<CloseRequest>(&*command)) {
            // Recorded before the close frame goes out, since the reader may finish while
            // async_close is still waiting.
            session.close_sent = *close;
            ws::close_reason reason;
            reason.code = close->code;
            reason.reason = close->reason;
            co_await socket.async_close(reason, awaitable_tuple);
            // Nothing may be sent after a close frame, so commands still queued are left untaken.
            co_return;
        }
        auto& frame = std::get<OutgoingFrame>(*command);
        socket.binary(frame.binary);
        auto [error, written] = co_await socket.async_write(asio::buffer(frame.payload), awaitable_tuple);
        // No event is added here: the reader notices the broken connection itself and reports it.
        if (error)
            co_return;
        session.outbox->push(message_event(true, frame.binary, frame.payload), EventOutbox::Urgency::CanWait);
    }
}

// Opens the WebSocket on a connected stream, then reads and writes until it closes.
template <typename Stream>
asio::awaitable<void> run_socket(
    ws::stream<Stream>& socket, ConnectionStart& start, Session& session, SessionClock::time_point began)
{
    // A timeout of 0 in the request selects the default.
    auto timeout = std::chrono::milliseconds(
        start.request.timeout_ms ? start.request.timeout_ms : default_open_timeout_ms);
    prepare(socket, start.request, timeout);
    ws::response_type response;
    auto [error] = co_await socket.async_handshake(
        response, start.target.host_header, start.target.path, awaitable_tuple);
    if (error) {
        if (error == ws::error::upgrade_declined) {
            // When the upgrade is declined, the response still holds the server's HTTP answer, so
            // its status and headers can be shown.
            std::string status = std::to_string(response.result_int()) + " " + std::string(response.reason());
            session.ending.push_back(handshake_error_event(
                "The server did not open a WebSocket: HTTP " + status, response.result_int(), header_list(response)));
        } else {
            session.ending.push_back(error_event("The WebSocket handshake failed: " + failure_text(error)));
        }
        session.ending.push_back(closed_event(std::nullopt, "", false));
        co_return;
    }
    // Counted from the caller's starting point, so whatever was done between that moment and this
    // call is included.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(SessionClock::now() - began).count();
    std::string protocol(response[beast::http::field::sec_websocket_protocol]);
    session.outbox->push(connected_event(ms, response.result_int(), header_list(response), protocol));
    // From now on the limit bounds a close handshake, ours or the server's.
    socket.set_option(ws::stream_base::timeout {close_deadline, ws::stream_base::none(), false});
    // These coroutines start only when awaited; the combined await below runs both and resumes
    // when both have returned.
    auto reading = read_loop(socket, session);
    auto writing = write_loop(socket, session);
    co_await (std::move(reading) && std::move(writing));
}

} // namespace lk::websocket::socket_loop
