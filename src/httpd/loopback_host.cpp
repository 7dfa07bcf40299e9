/*
 * Checks a Host header value against the loopback names and one port.
 */
#include "httpd/server.h"

#include <charconv>

#include <boost/beast/core/string.hpp>

namespace lk::httpd {

namespace {

bool loopback_name(std::string_view name)
{
    return boost::beast::iequals(name, "localhost") || name == "127.0.0.1" || name == "[::1]";
}

} // namespace

bool host_is_loopback(std::string_view host, std::uint16_t port)
{
    std::string_view name = host;
    std::uint32_t given = 80;
    auto colon = host.rfind(':');
    auto bracket = host.rfind(']');
    // A colon starts a port only after any closing bracket: "[::1]:8080" splits into "[::1]" and
    // 8080, while "[::1]" stays whole and keeps port 80.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        name = host.substr(0, colon);
        auto digits = host.substr(colon + 1);
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), given);
        // The number must fill the whole rest, so "localhost:" and "localhost:80x" are both
        // refused.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
            return false;
    }
    return loopback_name(name) && given == port;
}

} // namespace lk::httpd
