/*
 * Trims Unicode white space from the ends of a view, and folds or compares ASCII letters
 * independently of the locale. Trimming gives back a narrower view of the caller's bytes, so the
 * result lives only as long as they do, while the case conversions return strings of their own.
 * Bytes of 0x80 and above pass the case functions unchanged, which keeps UTF-8 characters whole.
 */
#include "http/text.h"

#include "support/utf8.h"


namespace lk::http {

namespace {

bool is_white_space(char32_t c)
{
    return (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
        c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

} // namespace

std::string_view trim_ws_end(std::string_view text)
{
    // Walk back over whole characters.
    while (!text.empty()) {
        std::size_t start = text.size() - 1;
        // A UTF-8 character has at most three continuation bytes, so the walk back covers four
        // bytes at the most. With a tail of E2 80 83 (U+2003), start moves back two bytes to E2
        // and three bytes are left to decode.
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && text.size() - start < 4)
            --start;
        char32_t code = 0;
        // The decoded character must reach exactly to the end, so a stray or cut-off tail ends the
        // trimming instead of being removed.
        if (utf8_sequence(text, start, &code) != text.size() - start || !is_white_space(code))
            break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

std::string_view trim_ws(std::string_view text)
{
    while (!text.empty()) {
        char32_t code = 0;
        std::size_t length = utf8_sequence(text, 0, &code);
        if (length == 0 || !is_white_space(code))
            break;
        text.remove_prefix(length);
    }
    return trim_ws_end(text);
}

std::string ascii_lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string ascii_upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

bool iequals_ascii(std::string_view a, std::string_view b)
{
    // Equal sizes also keep b[i] in range below.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool starts_with_ascii_ci(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && iequals_ascii(text.substr(0, prefix.size()), prefix);
}

} // namespace lk::http
