/*
 * Decodes and checks UTF-8, with utf8_sequence as the strict decoder that the trimming, replacing
 * and validating functions build on. It answers 0 for a bad sequence, and lossy_utf8 then asks
 * utf8_invalid_length how far to skip, which is at least one byte, so its loop moves on. Nothing
 * here keeps state, and the trim functions return views into the caller's text.
 */
#include "support/utf8.h"

#include <cstdint>
#include <cstring>

namespace lk {

// The length of the valid UTF-8 sequence at `i`, or 0.
std::size_t utf8_sequence(std::string_view s, std::size_t i, char32_t* code)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    // The caller must pass an i below the size, since this byte is read without a check.
    unsigned char c = byte(i);
    if (c < 0x80) {
        if (code)
            *code = c;
        return 1;
    }
    std::size_t length;
    char32_t value;
    char32_t min;
    // C0 and C1 could only start overlong two-byte forms, so they fall through to the 0 below, as
    // stray continuation bytes do.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        value = c & 0x1F;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        value = c & 0x0F;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        value = c & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    // The minimum rejects overlong forms such as E0 80 80, whose value 0 is below 0x800.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    if (code)
        *code = value;
    return length;
}

bool is_unicode_white_space(char32_t c)
{
    return (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
        c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_unicode_space_end(std::string_view text)
{
    // Walk back over whole characters.
    while (!text.empty()) {
        std::size_t start = text.size() - 1;
        // Steps back over continuation bytes to a possible lead byte, looking at no more than four
        // bytes, the longest a sequence can be.
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && text.size() - start < 4)
            --start;
        char32_t code = 0;
        // The sequence must reach exactly to the end of the text; otherwise the tail is malformed
        // and stays.
        if (utf8_sequence(text, start, &code) != text.size() - start || !is_unicode_white_space(code))
            break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

std::string_view trim_unicode_space(std::string_view text)
{
    while (!text.empty()) {
        char32_t code = 0;
        std::size_t length = utf8_sequence(text, 0, &code);
        if (length == 0 || !is_unicode_white_space(code))
            break;
        text.remove_prefix(length);
    }
    return trim_unicode_space_end(text);
}

std::size_t utf8_invalid_length(std::string_view text, std::size_t i)
{
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t needed = (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : 0;
    // The second byte's range narrows for the leads that would give overlong
    // forms, surrogates or code points above U+10FFFF.
    unsigned char low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
    unsigned char high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    std::size_t length = 1;
    while (needed > 0 && i + length < text.size()) {
        auto next = static_cast<unsigned char>(text[i + length]);
        if (next < low || next > high)
            break;
        ++length;
        --needed;
        // Only the second byte has a narrowed range. For E2 82 followed by 'A' the length is 2, so
        // one replacement covers both bytes and 'A' is kept.
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

std::string lossy_utf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t length = utf8_sequence(bytes, i);
        if (length) {
            out.append(bytes.substr(i, length));
            i += length;
            continue;
        }
        std::size_t skip = utf8_invalid_length(bytes, i);
        out += "\xEF\xBF\xBD";
        i += skip;
    }
    return out;
}

bool is_valid_utf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        // ASCII runs, the usual case, eight bytes at a time.
        if (i + 8 <= bytes.size()) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            // A set top bit in any of the eight bytes means non-ASCII, whatever the machine's byte
            // order.
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        std::size_t length = utf8_sequence(bytes, i);
        if (!length)
            return false;
        i += length;
    }
    return true;
}

std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

} // namespace lk
