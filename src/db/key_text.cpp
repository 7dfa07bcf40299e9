/*
 * Changes letter case for keys one UTF-8 character at a time, using GLib's per-character tables so
 * that the locale has no say. The simple mappings share one loop that takes the mapping as a
 * function; the full lower-case mapping has its own loop, because it needs the neighbours of a
 * character and may write two for one.
 */
#include "db/key_text.h"

#include <glib.h>

#include "support/utf8.h"

namespace lk::db {

namespace {

void append_utf8(std::string& out, char32_t code_point)
{
    // GLib writes up to six bytes and no terminating zero, hence the append by length.
    char buffer[6];
    int length = g_unichar_to_utf8(static_cast<gunichar>(code_point), buffer);
    out.append(buffer, static_cast<std::size_t>(length));
}

template <typename Map>
std::string map_characters(std::string_view text, Map map)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t code_point = 0;
        std::size_t length = utf8_sequence(text, 0, &code_point);
        // Length 0 means no valid sequence starts here: one byte is copied as it is and decoding
        // resumes at the next.
        if (length == 0) {
            out.push_back(text[0]);
            text.remove_prefix(1);
            continue;
        }
        // The result goes out as a single byte, so a mapping must keep ASCII within ASCII.
        if (code_point < 0x80)
            out.push_back(static_cast<char>(map(code_point)));
        else
            append_utf8(out, map(code_point));
        text.remove_prefix(length);
    }
    return out;
}

} // namespace

std::string lower_case_text(std::string_view text)
{
    return map_characters(text, [](char32_t c) -> char32_t {
        if (c < 0x80)
            return (c >= 'A' && c <= 'Z') ? c + 32 : c;
        return g_unichar_tolower(static_cast<gunichar>(c));
    });
}

namespace {

bool is_letter_at(std::string_view text, std::size_t i)
{
    char32_t code = 0;
    return i < text.size() && utf8_sequence(text, i, &code) > 0 && g_unichar_isalpha(static_cast<gunichar>(code));
}

bool is_letter_before(std::string_view text, std::size_t i)
{
    if (i == 0)
        return false;
    std::size_t lead = i - 1;
    // Steps back over continuation bytes (binary 10xxxxxx) to the lead byte of the previous
    // character.
    while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80)
        --lead;
    return is_letter_at(text, lead);
}

} // namespace

std::string full_lower_case_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = 0;
        std::size_t length = utf8_sequence(text, i, &code);
        if (length == 0) {
            out.push_back(text[i]);
            i += 1;
            continue;
        }
        // Two special cases come before the simple mapping. A capital sigma becomes ς only right
        // after a letter and not before one: ΟΔΟΣ gives οδος, while a lone Σ gives σ.
        if (code == 0x0130)
            out += "i\u0307";
        else if (code == 0x03A3 && is_letter_before(text, i) && !is_letter_at(text, i + length))
            out += "\u03C2";
        else
            out += lower_case_text(text.substr(i, length));
        i += length;
    }
    return out;
}

std::string upper_case_text(std::string_view text)
{
    // One character gives one character, so an expansion such as ß to SS cannot come from here.
    return map_characters(text, [](char32_t c) -> char32_t {
        if (c < 0x80)
            return (c >= 'a' && c <= 'z') ? c - 32 : c;
        return g_unichar_toupper(static_cast<gunichar>(c));
    });
}

} // namespace lk::db
