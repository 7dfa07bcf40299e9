/*
 * Converts between bytes and base64 by packing each group into a 24-bit number and slicing it
 * again, 8 bits per byte and 6 per symbol. Encoding and the reverse table share one alphabet, so
 * the two directions cannot drift apart. Decoding checks the length first, then takes one group of
 * four at a time, and the first fault ends it with no partial output.
 */
#include "support/base64.h"

#include <array>

namespace lk {

static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64_encode(std::string_view bytes)
{
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 symbols.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts to unsigned keep a byte of 0x80 or above from sign-extending over its
        // neighbours' bits.
        std::uint32_t n = (std::uint8_t(bytes[i]) << 16) | (std::uint8_t(bytes[i + 1]) << 8) |
            std::uint8_t(bytes[i + 2]);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    std::size_t rest = bytes.size() - i;
    // One byte fills two symbols, the second with four zero bits at its end: "M" (0x4D) splits
    // into 19 and 16, giving "TQ==".
    if (rest == 1) {
        std::uint32_t n = std::uint8_t(bytes[i]) << 16;
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        std::uint32_t n = (std::uint8_t(bytes[i]) << 16) | (std::uint8_t(bytes[i + 1]) << 8);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string base64_encode(const std::vector<std::uint8_t>& bytes)
{
    return base64_encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace {

// Built on first use; -1 marks a byte outside the alphabet, '=' included.
const std::array<int, 256>& decode_table()
{
    static const std::array<int, 256> table = [] {
        std::array<int, 256> t {};
        t.fill(-1);
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(alphabet[i])] = i;
        return t;
    }();
    return table;
}

Base64Fault symbol_fault(const char* what, std::string_view text, std::size_t offset)
{
    return Base64Fault {std::string(what) + " symbol " + std::to_string(static_cast<unsigned char>(text[offset])) +
        ", offset " + std::to_string(offset) + "."};
}

// The symbols' values in one group of four, with the padding counted.
struct Quad {
    int values[4] = {0, 0, 0, 0};
    int padding = 0;
};

// The caller guarantees four symbols from `at`. Padded places keep the value 0, so they add no
// bits.
Result<Quad, Base64Fault> read_quad(std::string_view text, std::size_t at, bool last)
{
    const auto& table = decode_table();
    Quad quad;
    for (std::size_t k = 0; k < 4; ++k) {
        char symbol = text[at + k];
        // Padding counts only in the last two places of the final group; elsewhere '=' falls
        // through to the table and fails there.
        if (symbol == '=' && last && k >= 2) {
            ++quad.padding;
            continue;
        }
        int value = table[static_cast<unsigned char>(symbol)];
        // A symbol after padding, as in "TQ=A", is a padding fault even when it belongs to the
        // alphabet.
        if (value < 0 || quad.padding > 0)
            return symbol == '=' || quad.padding > 0 ? Base64Fault {"Invalid padding."}
                                                     : symbol_fault("Invalid", text, at + k);
        quad.values[k] = value;
    }
    return quad;
}

} // namespace

Result<std::string, Base64Fault> base64_decode_checked(std::string_view text)
{
    // Empty text passes and decodes to an empty string.
    if (text.size() % 4 != 0)
        return Base64Fault {"Invalid input length."};
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        Quad quad = TRY(read_quad(text, i, i + 4 == text.size()));
        std::uint32_t n = (quad.values[0] << 18) | (quad.values[1] << 12) | (quad.values[2] << 6) | quad.values[3];
        // Bits below the bytes kept must be zero, so each byte string has one accepted spelling.
        // "TR==" leaves 0x1000 in the low 16 bits and fails at offset 0 + 3 - 2 = 1, the "R".
        std::uint32_t stray = quad.padding == 2 ? (n & 0xffff) : quad.padding == 1 ? (n & 0xff) : 0;
        if (stray != 0)
            return symbol_fault("Invalid last", text, i + 3 - quad.padding);
        out += static_cast<char>((n >> 16) & 0xff);
        if (quad.padding < 2)
            out += static_cast<char>((n >> 8) & 0xff);
        if (quad.padding < 1)
            out += static_cast<char>(n & 0xff);
    }
    return out;
}

std::optional<std::string> base64_decode(std::string_view text)
{
    auto decoded = base64_decode_checked(text);
    if (decoded.is_error())
        return std::nullopt;
    return decoded.release_value();
}

} // namespace lk
