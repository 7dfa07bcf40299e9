/*
 * Makes version 4 UUIDs by drawing 16 random bytes, fixing the version and variant bits, and
 * writing the result as hexadecimal.
 */
#include "support/uuid.h"

#include <array>
#include <cstdint>

#include "support/random.h"

namespace lk {

static std::array<std::uint8_t, 16> uuid_bytes()
{
    std::array<std::uint8_t, 16> bytes {};
    fill_random(bytes.data(), bytes.size());
    // The high half of byte 6 becomes 4, the version, and the top two bits of byte 8 become binary
    // 10, the variant; the other 122 bits stay random.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    return bytes;
}

static std::string format_uuid(bool hyphens)
{
    static constexpr char digits[] = "0123456789abcdef";
    auto bytes = uuid_bytes();
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (hyphens && (i == 4 || i == 6 || i == 8 || i == 10))
            out += '-';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0f];
    }
    return out;
}

std::string new_uuid_v4() { return format_uuid(true); }
std::string new_uuid_v4_simple() { return format_uuid(false); }

} // namespace lk
