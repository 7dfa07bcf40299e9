#include "db/key_text.h"

#include <cstdint>
#include <optional>

#include <glib.h>

namespace lk::db {

namespace {

struct Decoded {
    char32_t code_point;
    std::size_t length;
};

// One UTF-8 character at the start of the text, or none when its bytes are not valid UTF-8.
std::optional<Decoded> decode_one(std::string_view text)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char first = byte(0);
    if (first < 0x80)
        return Decoded {first, 1};
    std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
    if (length == 0 || first > 0xF4 || text.size() < length)
        return std::nullopt;
    char32_t code_point = first & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return std::nullopt;
        code_point = (code_point << 6) | (byte(i) & 0x3F);
    }
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code_point < smallest[length] || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF))
        return std::nullopt;
    return Decoded {code_point, length};
}

void append_utf8(std::string& out, char32_t code_point)
{
    char buffer[6];
    int length = g_unichar_to_utf8(static_cast<gunichar>(code_point), buffer);
    out.append(buffer, static_cast<std::size_t>(length));
}

bool is_white_space(char32_t c)
{
    // Unicode's White_Space property.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The length of the white space character that ends the text, or 0.
std::size_t trailing_space_length(std::string_view text)
{
    for (std::size_t length = 1; length <= 4 && length <= text.size(); ++length) {
        auto tail = text.substr(text.size() - length);
        if ((static_cast<unsigned char>(tail[0]) & 0xC0) == 0x80)
            continue;
        auto decoded = decode_one(tail);
        if (decoded && decoded->length == length && is_white_space(decoded->code_point))
            return length;
        return 0;
    }
    return 0;
}

template <typename Map>
std::string map_characters(std::string_view text, Map map)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        auto decoded = decode_one(text);
        if (!decoded) {
            out.push_back(text[0]);
            text.remove_prefix(1);
            continue;
        }
        if (decoded->code_point < 0x80)
            out.push_back(static_cast<char>(map(decoded->code_point)));
        else
            append_utf8(out, map(decoded->code_point));
        text.remove_prefix(decoded->length);
    }
    return out;
}

} // namespace

std::string_view trim_unicode_space(std::string_view text)
{
    while (!text.empty()) {
        auto decoded = decode_one(text);
        if (!decoded || !is_white_space(decoded->code_point))
            break;
        text.remove_prefix(decoded->length);
    }
    while (std::size_t length = trailing_space_length(text))
        text.remove_suffix(length);
    return text;
}

std::string lower_case_text(std::string_view text)
{
    return map_characters(text, [](char32_t c) -> char32_t {
        if (c < 0x80)
            return (c >= 'A' && c <= 'Z') ? c + 32 : c;
        return g_unichar_tolower(static_cast<gunichar>(c));
    });
}

std::string upper_case_text(std::string_view text)
{
    return map_characters(text, [](char32_t c) -> char32_t {
        if (c < 0x80)
            return (c >= 'a' && c <= 'z') ? c - 32 : c;
        return g_unichar_toupper(static_cast<gunichar>(c));
    });
}

} // namespace lk::db
