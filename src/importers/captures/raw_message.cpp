/*
 * Cuts the bytes of an HTTP message into start line, headers and body, reads status lines, and
 * builds the HAR header and response objects that the capture readers share. Only the head is
 * converted to UTF-8; the body stays a view of the caller's bytes, which must outlive the message.
 */
#include "importers/captures/raw_message.h"

#include "support/ascii_text.h"
#include "support/utf8.h"

namespace lk::importers::captures {

namespace {

// Where the head ends and the body begins.
std::pair<std::size_t, std::size_t> head_split(std::string_view bytes)
{
    if (auto at = bytes.find("\r\n\r\n"); at != std::string_view::npos)
        return {at, at + 4};
    if (auto at = bytes.find("\n\n"); at != std::string_view::npos)
        return {at, at + 2};
    // Without a blank line everything is head and the body is empty.
    return {bytes.size(), bytes.size()};
}

// The lines are views into the head, so the caller has to keep that string alive.
std::vector<std::string_view> head_lines(std::string_view head)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < head.size()) {
        auto end = head.find('\n', start);
        auto line = head.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (end != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::optional<RawHttpMessage> split_http_message(std::string_view bytes)
{
    auto [head_end, body_start] = head_split(bytes);
    const std::string head = lossy_utf8(bytes.substr(0, head_end));
    auto lines = head_lines(head);
    if (lines.empty())
        return std::nullopt;
    RawHttpMessage message {std::string(lines.front()), {}, bytes.substr(body_start)};
    for (std::size_t i = 1; i < lines.size(); ++i) {
        auto line = lines[i];
        if (line.empty())
            continue;
        if (line.front() == ' ' || line.front() == '\t') {
            // A folded line continues the header above it, joined by one space: "X: a" followed by
            // "  b" gives "a b". Before the first header there is nothing to extend, and it is
            // dropped.
            if (!message.headers.empty())
                message.headers.back().value += " " + std::string(trim_unicode_space(line));
            continue;
        }
        // Splits at the first colon, so "Host: example.com:8080" keeps its port in the value.
        auto colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        message.headers.push_back(HeaderLine {std::string(trim_unicode_space(line.substr(0, colon))),
            std::string(trim_unicode_space(line.substr(colon + 1)))});
    }
    return message;
}

// The text before the first space is not checked. "HTTP/1.1 200 OK" gives 200 and "OK"; "HTTP/2
// 204" gives 204 and an empty reason.
std::optional<StatusLine> read_status_line(std::string_view line)
{
    auto space = line.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    auto rest = trim_unicode_space(line.substr(space + 1));
    std::string_view code = rest;
    std::string reason;
    if (auto gap = rest.find(' '); gap != std::string_view::npos) {
        code = rest.substr(0, gap);
        reason = std::string(trim_unicode_space(rest.substr(gap + 1)));
    }
    if (code.starts_with('+'))
        code.remove_prefix(1);
    if (code.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : code) {
        if (!is_ascii_digit(c))
            return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Checked at each digit, so the value never exceeds 655359 and cannot wrap, however long
        // the code is.
        if (value > 65535)
            return std::nullopt;
    }
    return StatusLine {static_cast<std::uint16_t>(value), std::move(reason)};
}

// The pointer refers into the list and is valid only while the list is unchanged.
const std::string* find_header(const HeaderLines& headers, std::string_view name)
{
    for (const auto& header : headers)
        if (iequals_ascii(header.name, name))
            return &header.value;
    return nullptr;
}

// The dropped headers describe the transfer on the wire, while the HAR entry carries its body as
// text, whose length and encoding may differ.
Json har_header_list(const HeaderLines& headers)
{
    Json list = Json::array();
    for (const auto& header : headers) {
        auto lower = ascii_lower(header.name);
        if (lower == "connection" || lower == "proxy-connection" || lower == "content-length" ||
            lower == "content-encoding" || lower == "transfer-encoding")
            continue;
        list.push_back(Json {{"name", header.name}, {"value", header.value}});
    }
    return list;
}

Json har_response_json(std::uint16_t status, std::string reason, std::string mime_type, std::string text, Json headers)
{
    return Json {{"status", status}, {"statusText", std::move(reason)}, {"headers", std::move(headers)},
        {"content", {{"mimeType", std::move(mime_type)}, {"text", std::move(text)}}}};
}

} // namespace lk::importers::captures
