#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lk::websocket {

// Where a ws:// or wss:// address connects.
struct WsTarget {
    bool tls = false;
    std::string host; // without IPv6 brackets
    std::uint16_t port = 0;
    std::string host_header; // host, with brackets and a port that is not the default
    std::string path; // path and query, "/" when empty
    // The same address with the http scheme, for the network rules.
    std::string http_url;
};

inline constexpr const char* invalid_ws_url = "The URL is not valid: a WebSocket URL starts with ws:// or wss://";

// None when the address is not a ws:// or wss:// address with a host.
std::optional<WsTarget> parse_ws_target(std::string_view url);

// "host:port" with IPv6 hosts in brackets.
std::string authority(std::string_view host, std::uint16_t port);
bool is_ip_literal(std::string_view host);

} // namespace lk::websocket
