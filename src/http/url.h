#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lk::http {

// The parts of an absolute URL, as the proxy and certificate rules need them.
struct ParsedUrl {
    std::string scheme; // lower case
    std::string host; // as written; IPv6 literals keep their brackets
    std::optional<std::uint16_t> port; // explicit port only
    std::string path;
    std::string query; // without "?"
};

std::optional<ParsedUrl> parse_url(std::string_view text);

struct UrlHost {
    std::string host; // lower case, without IPv6 brackets
    std::uint16_t port = 0;
};

// Host and port (explicit, else the scheme's default); none without a host or a known port.
std::optional<UrlHost> url_host(const ParsedUrl& url);

} // namespace lk::http
