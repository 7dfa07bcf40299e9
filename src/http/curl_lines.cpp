/*
 * Builds header lines for libcurl and converts cookies to and from tab-separated Netscape lines.
 * The cookie writer and parser mirror each other over seven fields, with an optional "#HttpOnly_"
 * before the domain, so a change to one needs the same change in the other.
 */
#include "http/curl_lines.h"

#include <vector>

#include "support/ascii_text.h"
#include "support/utf8.h"

namespace lk::http {

namespace {

// A line break inside a header would end it early and start another; each CR or LF byte becomes
// one space.
std::string without_line_ends(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return out;
}

} // namespace

std::string curl_header_line(std::string_view name, std::string_view value)
{
    // The trimmed view points into a temporary that dies with this statement, so it is copied at
    // once.
    std::string clean_name(trim_unicode_space(without_line_ends(name)));
    if (value.empty())
        return clean_name + ";";
    return clean_name + ": " + without_line_ends(value);
}

std::string_view trim_trailing_semicolons(std::string_view text)
{
    while (text.ends_with(';'))
        text.remove_suffix(1);
    return text;
}

std::string netscape_cookie_line(const db::Cookie& cookie)
{
    std::string out = cookie.http_only ? "#HttpOnly_" : "";
    out += cookie.domain;
    out += '\t';
    out += cookie.include_subdomains ? "TRUE" : "FALSE";
    out += '\t';
    out += cookie.path;
    out += '\t';
    out += cookie.secure ? "TRUE" : "FALSE";
    out += '\t';
    out += std::to_string(cookie.expires);
    out += '\t';
    out += cookie.name;
    out += '\t';
    out += cookie.value;
    return out;
}

std::optional<db::Cookie> parse_netscape_cookie_line(std::string_view line)
{
    db::Cookie cookie;
    // This prefix is tested before the plain "#", or HttpOnly cookies would be dropped as
    // comments.
    if (line.starts_with("#HttpOnly_")) {
        line.remove_prefix(10);
        cookie.http_only = true;
    } else if (line.starts_with('#')) {
        return std::nullopt;
    }
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        auto tab = line.find('\t', start);
        // Neighbouring tabs yield an empty field, so a cookie with an empty value still counts
        // seven; a tab inside the value makes eight, and the line is refused.
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    if (fields.size() != 7 || fields[0].empty() || fields[5].empty())
        return std::nullopt;
    cookie.domain = std::string(fields[0]);
    cookie.include_subdomains = iequals_ascii(fields[1], "TRUE");
    cookie.path = std::string(fields[2]);
    cookie.secure = iequals_ascii(fields[3], "TRUE");
    std::string_view expires = fields[4];
    bool negative = false;
    if (expires.starts_with('+') || expires.starts_with('-')) {
        negative = expires[0] == '-';
        expires.remove_prefix(1);
    }
    std::int64_t value = 0;
    bool readable = !expires.empty();
    for (char c : expires) {
        // The limit is tested before the multiplication, so value never overflows:
        // 9223372036854775807 passes, while a last digit of 8 is refused.
        if (c < '0' || c > '9' || value > (INT64_MAX - (c - '0')) / 10) {
            readable = false;
            break;
        }
        value = value * 10 + (c - '0');
    }
    // An unreadable or too large expiry does not reject the line; it becomes 0, a session cookie
    // in this format.
    cookie.expires = readable ? (negative ? -value : value) : 0;
    cookie.name = std::string(fields[5]);
    cookie.value = std::string(fields[6]);
    return cookie;
}

} // namespace lk::http
