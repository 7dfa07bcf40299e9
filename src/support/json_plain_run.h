#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace lk {

// Where the run of plain bytes of a JSON string from `at` ends: printable ASCII other
// than the quote and the backslash, which read and write as they are. Taken eight at
// a time while a whole word is plain; the caller goes on byte by byte.
inline std::size_t json_plain_run_end(std::string_view text, std::size_t at)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    auto has_byte = [&](std::uint64_t word, unsigned char byte) {
        std::uint64_t x = word ^ (ones * byte);
        return ((x - ones) & ~x & highs) != 0;
    };
    while (at + 8 <= text.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, 8);
        bool below_space = ((word - ones * 0x20) & ~word & highs) != 0;
        if ((word & highs) != 0 || below_space || has_byte(word, '"') || has_byte(word, '\\'))
            break;
        at += 8;
    }
    return at;
}

} // namespace lk
