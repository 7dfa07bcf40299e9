/*
 * Splits URL text into parts with libcurl's URL parser, then derives a host and port fit for
 * comparing. url_host works on the result of parse_url, and both answer none when they have
 * nothing usable.
 */
#include "http/url.h"

#include <memory>

#include <curl/curl.h>

#include "support/ascii_text.h"
#include "support/curl_owners.h"

namespace lk::http {

std::optional<ParsedUrl> parse_url(std::string_view text)
{
    CurlUrlPtr url(curl_url());
    if (!url)
        return std::nullopt;
    std::string owned(text);
    if (owned.find('\0') != std::string::npos)
        return std::nullopt;
    // The flag lets through schemes libcurl cannot transfer. A text with no scheme is still
    // refused, as nothing asks for one to be guessed.
    if (curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    ParsedUrl out;
    out.scheme = ascii_lower(curl_url_part(url.get(), CURLUPART_SCHEME).value_or(""));
    out.host = curl_url_part(url.get(), CURLUPART_HOST).value_or("");
    if (auto port = curl_url_part(url.get(), CURLUPART_PORT)) {
        // A port that cannot be read or is out of range is left unset, and the URL still counts as
        // parsed.
        try {
            int value = std::stoi(*port);
            if (value >= 0 && value <= 65535)
                out.port = static_cast<std::uint16_t>(value);
        } catch (...) {
        }
    }
    out.path = curl_url_part(url.get(), CURLUPART_PATH).value_or("/");
    out.query = curl_url_part(url.get(), CURLUPART_QUERY).value_or("");
    return out;
}

std::optional<UrlHost> url_host(const ParsedUrl& url)
{
    if (url.host.empty())
        return std::nullopt;
    std::string_view host = url.host;
    // "[::1]" becomes "::1".
    while (host.starts_with('['))
        host.remove_prefix(1);
    while (host.ends_with(']'))
        host.remove_suffix(1);
    UrlHost out;
    out.host = ascii_lower(host);
    if (url.port) {
        out.port = *url.port;
    } else if (url.scheme == "http" || url.scheme == "ws") {
        out.port = 80;
    } else if (url.scheme == "https" || url.scheme == "wss") {
        out.port = 443;
    } else if (url.scheme == "ftp") {
        out.port = 21;
    } else {
        return std::nullopt;
    }
    return out;
}

} // namespace lk::http
