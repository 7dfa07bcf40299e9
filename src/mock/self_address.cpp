/*
 * Works out where a mock call may be forwarded and whether a service address points back at this
 * machine. parse_service_address yields a host without brackets, the form in which
 * reaches_this_computer can read an IPv6 literal. forward_url joins a call's target to the service
 * address. Parsing is left to libcurl's URL functions and Boost.Asio; nothing here opens a
 * connection.
 */
#include "mock/self_address.h"

#include <algorithm>

#include <boost/asio/ip/address.hpp>

#include "support/ascii_text.h"
#include "support/curl_owners.h"

namespace lk::mock {

namespace {

bool v4_reaches_here(const boost::asio::ip::address_v4& address)
{
    return address.to_bytes()[0] == 127 || address.is_unspecified();
}

bool path_target(std::string_view target)
{
    if (!target.starts_with('/'))
        return false;
    return std::none_of(target.begin(), target.end(), [](char c) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and
        // fail the comparison with ' '.
        auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte == 127 || c == '#' || c == '\\';
    });
}

} // namespace

std::optional<std::string> forward_url(std::string_view service, std::string_view target)
{
    if (!path_target(target))
        return std::nullopt;
    CurlUrlPtr url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(service).c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    auto base = curl_url_part(url.get(), CURLUPART_PATH).value_or("/");
    // Trailing slashes go because the target brings its own: "/api/" and "/users" join as
    // "/api/users", and a bare "/" becomes empty.
    while (base.ends_with('/'))
        base.pop_back();
    auto question = target.find('?');
    auto path = base + std::string(target.substr(0, question));
    // The target is set as a path and not resolved as a URL, so "//other/x" remains path text.
    if (curl_url_set(url.get(), CURLUPART_PATH, path.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    auto query = question == std::string_view::npos ? std::string() : std::string(target.substr(question + 1));
    // A null value clears the part, so a query or fragment in the service's own address is not
    // carried over.
    if (curl_url_set(url.get(), CURLUPART_QUERY, query.empty() ? nullptr : query.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0) != CURLUE_OK)
        return std::nullopt;
    return curl_url_part(url.get(), CURLUPART_URL);
}

std::optional<ServiceAddress> parse_service_address(std::string_view address)
{
    CurlUrlPtr url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(address).c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    auto scheme = curl_url_part(url.get(), CURLUPART_SCHEME);
    auto host = curl_url_part(url.get(), CURLUPART_HOST);
    auto port = curl_url_part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || (*scheme != "http" && *scheme != "https") || !host || host->empty() || !port)
        return std::nullopt;
    std::string name = *host;
    // libcurl returns IPv6 hosts in brackets: "[::1]" becomes "::1".
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    // libcurl accepts no port above 65535, so the number fits in 16 bits.
    return ServiceAddress {name, static_cast<std::uint16_t>(std::stoul(*port))};
}

bool reaches_this_computer(std::string_view host)
{
    if (ascii_lower(host) == "localhost")
        return true;
    boost::system::error_code error;
    auto address = boost::asio::ip::make_address(std::string(host), error);
    if (error)
        return false;
    if (address.is_v4())
        return v4_reaches_here(address.to_v4());
    auto v6 = address.to_v6();
    if (v6.is_loopback() || v6.is_unspecified())
        return true;
    return v6.is_v4_mapped() && v4_reaches_here(boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6));
}

} // namespace lk::mock
