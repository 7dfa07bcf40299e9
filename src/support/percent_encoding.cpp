/*
 * Converts between raw bytes and "%XX" escapes. Decoding gathers all raw bytes first and repairs
 * them as UTF-8 once at the end, because one character may span several escapes.
 */
#include "support/percent_encoding.h"

#include "support/utf8.h"

namespace lk {

int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void append_percent_escape(std::string& out, unsigned char byte)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    out += '%';
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

bool is_url_unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~';
}

std::string percent_decode(std::string_view text, bool plus_as_space)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Both digits must lie inside the text, so a trailing "%4" is copied as written. "%2B"
        // gives 2 * 16 + 11 = 43, a '+' that plus_as_space does not turn into a space.
        int high = c == '%' && i + 2 < text.size() ? hex_digit_value(text[i + 1]) : -1;
        int low = high >= 0 ? hex_digit_value(text[i + 2]) : -1;
        if (low >= 0) {
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            bytes += plus_as_space && c == '+' ? ' ' : c;
        }
    }
    return lossy_utf8(bytes);
}

} // namespace lk
