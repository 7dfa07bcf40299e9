/*
 * Percent-encodes query and cookie text through one shared helper, with each caller supplying just
 * the characters that would break its own syntax.
 */
#include "importers/openapi/url_encoding.h"

#include "support/percent_encoding.h"

namespace lk::openapi {

namespace {

// Control bytes and those `needs_escape` names written as "%XX".
template <typename NeedsEscape>
std::string escape_text(std::string_view text, NeedsEscape needs_escape)
{
    // The predicate names the bytes to keep; those from 0x80 up pass unless named, so UTF-8 text
    // stays as it is.
    return lk::percent_encode(text,
        [&](unsigned char byte) { return byte >= 0x20 && byte != 0x7F && !needs_escape(static_cast<char>(byte)); });
}

} // namespace

std::string encode_query_text(std::string_view text, Part part)
{
    return escape_text(text, [part](char c) {
        return c == ' ' || c == '#' || c == '&' || c == '+' || c == '%' || (part == Part::Key && c == '=');
    });
}

std::string encode_cookie_text(std::string_view text, Part part)
{
    return escape_text(text, [part](char c) {
        return c == ' ' || c == ';' || c == ',' || c == '"' || c == '\\' || c == '%' || (part == Part::Key && c == '=');
    });
}

} // namespace lk::openapi
