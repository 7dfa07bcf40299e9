/*
 * Splits a WebSocket address into what is needed to connect, to write the Host header and to look
 * up network rules. Addresses with another scheme or without a host give no target.
 */
#include "websocket/ws_target.h"

#include <boost/asio/ip/address.hpp>

#include "http/url.h"

namespace lk::websocket {

// The overload with an error code reports a host name as a failure instead of throwing.
bool is_ip_literal(std::string_view host)
{
    boost::system::error_code error;
    boost::asio::ip::make_address(std::string(host), error);
    return !error;
}

std::string authority(std::string_view host, std::uint16_t port)
{
    bool v6 = host.find(':') != std::string_view::npos;
    return (v6 ? "[" + std::string(host) + "]" : std::string(host)) + ":" + std::to_string(port);
}

std::optional<WsTarget> parse_ws_target(std::string_view url)
{
    // The prefix must be lower case, and it fixes the scheme's length for the cut that builds
    // http_url.
    if (!url.starts_with("ws://") && !url.starts_with("wss://"))
        return std::nullopt;
    auto parsed = http::parse_url(url);
    if (!parsed || (parsed->scheme != "ws" && parsed->scheme != "wss"))
        return std::nullopt;
    auto host = http::url_host(*parsed);
    if (!host || host->host.empty())
        return std::nullopt;
    WsTarget target;
    target.tls = parsed->scheme == "wss";
    target.host = host->host;
    target.port = host->port;
    std::uint16_t default_port = target.tls ? 443 : 80;
    // The port is left out only when it is the scheme's default: port 443 is dropped for wss but
    // written for ws.
    target.host_header = host->port == default_port ? parsed->host : authority(host->host, host->port);
    target.path = parsed->path.empty() ? "/" : parsed->path;
    if (!parsed->query.empty())
        target.path += "?" + parsed->query;
    target.http_url = std::string(target.tls ? "https" : "http") + std::string(url.substr(target.tls ? 3 : 2));
    return target;
}

} // namespace lk::websocket
