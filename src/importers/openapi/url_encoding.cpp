#include "importers/openapi/url_encoding.h"

namespace lk::openapi {

namespace {

template <typename NeedsEscape>
std::string percent_encode(std::string_view text, NeedsEscape needs_escape)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || needs_escape(c)) {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string encode_query_text(std::string_view text, Part part)
{
    return percent_encode(text, [part](char c) {
        return c == ' ' || c == '#' || c == '&' || c == '+' || c == '%' || (part == Part::Key && c == '=');
    });
}

std::string encode_cookie_text(std::string_view text, Part part)
{
    return percent_encode(text, [part](char c) {
        return c == ' ' || c == ';' || c == ',' || c == '"' || c == '\\' || c == '%' || (part == Part::Key && c == '=');
    });
}

} // namespace lk::openapi
