/*
 * Adds TLS between the TCP stream and the WebSocket. run_tls_socket configures a context, performs
 * the TLS handshake through open_tls, and only then hands the layered stream to run_socket. A
 * failure in either of the first two steps leaves an error event and a closed event in
 * session.ending and ends the run.
 */
#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "websocket/session.h"
#include "websocket/socket_loop.h"
#include "websocket/tls_context.h"

namespace lk::websocket {

using namespace socket_loop;

namespace {

void set_host_checks(SSL* ssl, const WsTarget& target, bool verify)
{
    // Server name indication carries host names only, not IP addresses.
    if (!is_ip_literal(target.host))
        SSL_set_tlsext_host_name(ssl, target.host.c_str());
    if (!verify)
        return;
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    // A certificate lists addresses apart from names, so each kind needs its own check.
    if (is_ip_literal(target.host))
        X509_VERIFY_PARAM_set1_ip_asc(param, target.host.c_str());
    else
        SSL_set1_host(ssl, target.host.c_str());
}

asio::awaitable<Opened> open_tls(beast::ssl_stream<ClosingStream>& stream, const ConnectionStart& start)
{
    // The name and the checks take effect during the handshake, so they are set before it.
    set_host_checks(stream.native_handle(), start.target, start.request.verify_tls);
    auto [error] = co_await stream.async_handshake(asio::ssl::stream_base::client, awaitable_tuple);
    if (error)
        co_return "The TLS handshake failed: " + failure_text(error);
    co_return Opened {};
}

} // namespace

boost::asio::awaitable<void> run_tls_socket(
    ClosingStream tcp, ConnectionStart& start, Session& session, SessionClock::time_point began)
{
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
    // The WebSocket layer runs its own timeouts; a deadline left on the TCP stream would cut the
    // open connection.
    beast::get_lowest_layer(socket).expires_never();
    co_await run_socket(socket, start, session, began);
}

} // namespace lk::websocket
