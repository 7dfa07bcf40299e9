/*
 * Picks the client certificate for a host and port and tells whether its file is PKCS#12 or PEM.
 * choose_client_cert walks the entries in order and passes the usable ones to cert_host_matches,
 * which cuts the pattern down to a host and an optional port before comparing. device_name stands
 * apart and reads the environment.
 */
#include "http/client_certs.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/ascii_text.h"
#include "support/utf8.h"

namespace lk::http {

namespace {

// A port text: digits with at most one leading "+", 0 to 65535.
std::optional<std::uint32_t> port_number(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    // Five digits at most keep the value within 99999, so the sum below cannot overflow.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value > 65535)
        return std::nullopt;
    return value;
}

} // namespace

bool cert_host_matches(std::string_view pattern_text, std::string_view host_text, std::uint16_t port)
{
    std::string pattern = ascii_lower(trim_unicode_space(pattern_text));
    std::string host = ascii_lower(host_text);
    std::string_view text = pattern;
    if (auto scheme = text.find("://"); scheme != std::string_view::npos)
        text.remove_prefix(scheme + 3);
    text = text.substr(0, text.find('/'));

    std::string_view host_part = text;
    std::string_view port_text;
    bool has_port = false;
    auto close = text.find(']');
    // Brackets are dropped for the comparison: "[::1]:8443" gives host "::1" and port text "8443".
    if (text.starts_with('[') && close != std::string_view::npos) {
        host_part = text.substr(1, close - 1);
        if (close + 1 < text.size() && text[close + 1] == ':') {
            port_text = text.substr(close + 2);
            has_port = true;
        }
    } else if (auto last = text.rfind(':'); last != std::string_view::npos) {
        // A single colon marks a port; with several, the text is a bare IPv6 address and stays
        // whole.
        if (text.substr(0, last).find(':') == std::string_view::npos) {
            host_part = text.substr(0, last);
            port_text = text.substr(last + 1);
            has_port = true;
        }
    }
    if (has_port) {
        // Only a readable port restricts the match; an empty or unreadable one leaves the host to
        // decide.
        if (auto wanted = port_number(port_text); wanted && *wanted != port)
            return false;
    }
    if (host_part.empty())
        return false;
    // The suffix keeps its dot and the host must be longer: "*.lab.test" covers "a.lab.test" and
    // "a.b.lab.test", but not "lab.test".
    if (host_part.size() >= 2 && host_part.starts_with("*.")) {
        std::string suffix = "." + std::string(host_part.substr(2));
        return host.size() > suffix.size() - 0 && std::string_view(host).ends_with(suffix);
    }
    return host_part == host;
}

std::optional<network::ClientCert> choose_client_cert(
    const std::vector<network::ClientCert>& certs, std::string_view host, std::uint16_t port)
{
    for (const auto& cert : certs) {
        // The first match wins, so a broad pattern placed early hides a narrower one after it.
        if (cert.enabled && !trim_unicode_space(cert.cert).empty() && cert_host_matches(cert.host, host, port))
            return cert;
    }
    return std::nullopt;
}

bool cert_file_is_pkcs12(std::string_view path)
{
    std::string lower = ascii_lower(trim_unicode_space(path));
    if (lower.ends_with(".p12") || lower.ends_with(".pfx"))
        return true;
    std::ifstream file(std::string(trim_unicode_space(path)), std::ios::binary);
    // A file that cannot be opened is reported as PEM.
    if (!file)
        return false;
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return false;
    return content.find("-----BEGIN") == std::string::npos;
}

std::string device_name()
{
    for (const char* name : {"COMPUTERNAME", "HOSTNAME"}) {
        const char* value = std::getenv(name);
        if (!value || !is_valid_utf8(value))
            continue;
        // An unset or non-UTF-8 variable moves on to the next name, while a blank one ends the
        // search.
        if (trim_unicode_space(value).empty())
            return "Computer";
        return value;
    }
    return "Computer";
}

} // namespace lk::http
