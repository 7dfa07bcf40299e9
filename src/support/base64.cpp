#include "support/base64.h"

#include <array>

namespace lk {

static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64_encode(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t n = (std::uint8_t(bytes[i]) << 16) | (std::uint8_t(bytes[i + 1]) << 8) | std::uint8_t(bytes[i + 2]);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    std::size_t rest = bytes.size() - i;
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

std::optional<std::string> base64_decode(std::string_view text)
{
    static const std::array<int, 256> table = [] {
        std::array<int, 256> t {};
        t.fill(-1);
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(alphabet[i])] = i;
        return t;
    }();
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int a = table[static_cast<unsigned char>(text[i])];
        int b = table[static_cast<unsigned char>(text[i + 1])];
        if (a < 0 || b < 0)
            return std::nullopt;
        bool pad3 = text[i + 2] == '=';
        bool pad4 = text[i + 3] == '=';
        if ((pad3 || pad4) && !last)
            return std::nullopt;
        if (pad3 && !pad4)
            return std::nullopt;
        int c = pad3 ? 0 : table[static_cast<unsigned char>(text[i + 2])];
        int d = pad4 ? 0 : table[static_cast<unsigned char>(text[i + 3])];
        if (c < 0 || d < 0)
            return std::nullopt;
        std::uint32_t n = (a << 18) | (b << 12) | (c << 6) | d;
        out += static_cast<char>((n >> 16) & 0xff);
        if (pad3) {
            if (n & 0xffff) // stray bits after the last byte
                return std::nullopt;
            break;
        }
        out += static_cast<char>((n >> 8) & 0xff);
        if (pad4) {
            if (n & 0xff)
                return std::nullopt;
            break;
        }
        out += static_cast<char>(n & 0xff);
    }
    return out;
}

} // namespace lk
