/*
 * Trims Unicode white space from UTF-8 text and lowers ASCII letters. Trimming decodes one
 * character at a time from each end and stops at the first that is not a space. The result is a
 * view into the caller's text, which must stay alive as long as the view is used.
 */
#include "commands/text_trim.h"

#include <cstdint>

namespace lk::commands {

namespace {

bool is_unicode_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Length of the UTF-8 sequence that a lead byte starts; 1 for a stray byte.
std::size_t sequence_length(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// The caller must make sure that `length` bytes exist from `at` on. The lead byte gives the high
// bits and each following byte six more: C2 A0 becomes (2 << 6) | 0x20 = 0xA0, the no-break space.
char32_t decode(std::string_view text, std::size_t at, std::size_t length)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    switch (length) {
    case 1: return byte(0);
    case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default: return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    }
}

} // namespace

std::string_view trim_unicode_space(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t length = sequence_length(static_cast<unsigned char>(text[start]));
        // The length test comes first so that a sequence cut off by the end of the text is never
        // decoded past it.
        if (start + length > text.size() || !is_unicode_space(decode(text, start, length)))
            break;
        start += length;
    }
    std::size_t end = text.size();
    while (end > start) {
        // Step back to the lead byte of the last character.
        std::size_t lead = end - 1;
        while (lead > start && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80)
            --lead;
        std::size_t length = sequence_length(static_cast<unsigned char>(text[lead]));
        // For the bytes 61 E3 80 80, `lead` steps back from 3 to 1, the length is 3 and 1 + 3
        // matches `end`. The decoded 0x3000 is a space, so `end` becomes 1 and "a" remains.
        if (lead + length != end || !is_unicode_space(decode(text, lead, length)))
            break;
        end = lead;
    }
    return text.substr(start, end - start);
}

std::string ascii_lower(std::string_view text)
{
    std::string out(text);
    // Bytes of multi-byte UTF-8 characters lie outside A to Z, so they pass through intact, and no
    // locale is involved.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace lk::commands
