/*
 * Brings the bytes of a text file to UTF-8 without a byte-order mark. utf16_text acts only on
 * bytes that open with a UTF-16 mark and answers nullopt otherwise, while without_utf8_bom works
 * on UTF-8 and returns a view into the caller's bytes.
 */
#include "importers/text_encoding.h"

#include <cstdint>

namespace lk::importers {

namespace {

constexpr char32_t replacement = 0xFFFD;

// Does not check the code: utf16_text joins pairs and replaces lone surrogates first, so none
// arrives here. For example, 0x20AC takes the three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool is_high_surrogate(std::uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(std::uint16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

std::optional<std::string> utf16_text(std::string_view bytes)
{
    if (bytes.size() < 2)
        return std::nullopt;
    const auto first = static_cast<unsigned char>(bytes[0]);
    const auto second = static_cast<unsigned char>(bytes[1]);
    const bool little = first == 0xFF && second == 0xFE;
    if (!little && !(first == 0xFE && second == 0xFF))
        return std::nullopt;
    auto unit_at = [&](std::size_t i) -> std::uint16_t {
        auto a = static_cast<unsigned char>(bytes[i]);
        auto b = static_cast<unsigned char>(bytes[i + 1]);
        return little ? static_cast<std::uint16_t>(a | (b << 8)) : static_cast<std::uint16_t>((a << 8) | b);
    };
    std::string out;
    // Half the size fits ASCII text, and the extra eighth leaves room for longer characters: 800
    // bytes reserve 500.
    out.reserve(bytes.size() / 2 + bytes.size() / 8);
    // Starts after the mark, so a file holding nothing else gives empty text, not nullopt.
    std::size_t i = 2;
    for (; i + 1 < bytes.size(); i += 2) {
        auto unit = unit_at(i);
        // The i + 3 bound makes sure the second unit is complete before it is read.
        if (is_high_surrogate(unit) && i + 3 < bytes.size() && is_low_surrogate(unit_at(i + 2))) {
            auto low = unit_at(i + 2);
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            append_utf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00));
            i += 2;
        } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
            // Only the lone unit is used up; the next one is decoded on its own.
            append_utf8(out, replacement);
        } else {
            append_utf8(out, unit);
        }
    }
    if (i < bytes.size())
        append_utf8(out, replacement);
    return out;
}

std::string_view without_utf8_bom(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    return bytes;
}

} // namespace lk::importers
