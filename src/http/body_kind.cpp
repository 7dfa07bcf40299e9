/*
 * Sorts a body into a display kind and reads or filters headers around it. body_kind trusts a
 * telling content type first and looks at the bytes only when the type settles nothing. The two
 * header functions stand alone and compare names without regard to ASCII case.
 */
#include "http/body_kind.h"

#include <cstdint>

#include "support/ascii_text.h"
#include "support/utf8.h"

namespace lk::http {

std::string body_kind(std::string_view content_type, std::string_view bytes)
{
    if (bytes.empty())
        return "empty";
    // "Text/HTML; charset=utf-8" becomes "text/html". Without a semicolon the whole value is kept.
    std::string media = ascii_lower(trim_unicode_space(content_type.substr(0, content_type.find(';'))));
    auto has = [&](std::string_view part) { return media.find(part) != std::string::npos; };
    // A substring test, so suffixed types such as "application/problem+json" count too.
    if (has("json"))
        return "json";
    // Must come before the "image/" test, which would otherwise claim SVG.
    if (media == "image/svg+xml")
        return "xml";
    if (media.starts_with("image/"))
        return "image";
    // Tested before "xml" because "application/xhtml+xml" contains both and should be "html".
    if (has("html"))
        return "html";
    if (has("xml"))
        return "xml";
    if (media.starts_with("text/"))
        return "text";
    if (has("javascript") || has("x-www-form-urlencoded") || has("csv"))
        return "text";

    // From here the bytes decide. Only the first 4096 are examined, so the cost does not grow with
    // the body.
    std::string_view head = bytes.substr(0, 4096);
    bool valid = is_valid_utf8(head) || (head.size() > 4 && is_valid_utf8(head.substr(0, head.size() - 4)));
    // A cut character at the end is allowed only when the rest is valid.
    if (!valid || head.find('\0') != std::string_view::npos)
        return "binary";
    std::size_t i = 0;
    while (
        i < head.size() && (head[i] == '\t' || head[i] == '\n' || head[i] == '\f' || head[i] == '\r' || head[i] == ' '))
        ++i;
    if (i == head.size())
        return "text";
    if (head[i] == '<') {
        // The search covers the first 256 bytes, so a doctype after a comment or XML declaration
        // is still found there. The cut may split a character, hence the lossy conversion.
        std::string start = ascii_lower(lossy_utf8(bytes.substr(0, 256)));
        if (start.find("<html") != std::string::npos || start.find("<!doctype html") != std::string::npos)
            return "html";
        return "xml";
    }
    // Only the first character that is not white space counts; the body is not parsed, so
    // malformed JSON is also "json".
    if (head[i] == '{' || head[i] == '[')
        return "json";
    return "text";
}

// Gives the first charset parameter in lower case without its quotes: 'text/html; a=b;
// Charset="UTF-8"' gives "utf-8". The media type before the first semicolon is not searched.
// "charset=" gives an empty text rather than none.
std::optional<std::string> content_type_charset(std::string_view content_type)
{
    auto semicolon = content_type.find(';');
    if (semicolon == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = content_type.substr(semicolon + 1);
    while (true) {
        auto next = rest.find(';');
        std::string_view piece = rest.substr(0, next);
        auto equals = piece.find('=');
        if (equals != std::string_view::npos && iequals_ascii(trim_unicode_space(piece.substr(0, equals)), "charset")) {
            std::string_view value = trim_unicode_space(piece.substr(equals + 1));
            while (!value.empty() && value.front() == '"')
                value.remove_prefix(1);
            while (!value.empty() && value.back() == '"')
                value.remove_suffix(1);
            return ascii_lower(value);
        }
        if (next == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(next + 1);
    }
}

std::vector<std::pair<std::string, std::string>> forwardable_headers(
    const std::vector<std::pair<std::string, std::string>>& headers)
{
    static constexpr std::string_view dropped[] = {"upgrade", "connection", "keep-alive", "set-cookie",
        "content-length", "content-encoding", "transfer-encoding", "date"};
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& header : headers) {
        // The trimmed lower-case name serves only for the comparison; headers that pass are copied
        // as they came, in order and with duplicates.
        std::string name = ascii_lower(trim_unicode_space(header.first));
        bool drop = name.empty() || name.starts_with("access-control-");
        for (auto d : dropped)
            drop = drop || name == d;
        if (!drop)
            out.push_back(header);
    }
    return out;
}

} // namespace lk::http
