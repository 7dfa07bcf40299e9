/*
 * Derives a fixed-width text tag from a notification id. notification_tag appends a closing byte
 * and hands the text to siphash13, which feeds it to SipState in 8-byte words, then mixes and
 * folds the state. Any change to the constants, rotations or step order changes the tags.
 */
#include "notify/notification_tag.h"

#include <fmt/format.h>

namespace lk::notify {

namespace {

// Needs b in 1..63, since a shift by 64 is undefined.
constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
    std::uint64_t v0 = 0x736f6d6570736575ULL;
    std::uint64_t v1 = 0x646f72616e646f6dULL;
    std::uint64_t v2 = 0x6c7967656e657261ULL;
    std::uint64_t v3 = 0x7465646279746573ULL;

    void round()
    {
        v0 += v1;
        v1 = rotl(v1, 13);
        v1 ^= v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotl(v1, 17);
        v1 ^= v2;
        v2 = rotl(v2, 32);
    }

    void compress(std::uint64_t m)
    {
        v3 ^= m;
        round();
        v0 ^= m;
    }
};

} // namespace

std::uint64_t siphash13(std::string_view bytes)
{
    SipState state; // keys 0: the initial constants stay as they are
    std::size_t length = bytes.size();
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t m = 0;
        // Shifting builds the word little-endian on any host. The unsigned char cast stops bytes
        // from 0x80 up from being sign-extended over the higher ones.
        for (int k = 0; k < 8; ++k)
            m |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i + k])) << (8 * k);
        state.compress(m);
    }
    // The last word carries the length modulo 256 in its top byte and the 0 to 7 leftover bytes
    // below. For "abc" plus 0xFF it is 0x04000000ff636261.
    std::uint64_t last = static_cast<std::uint64_t>(length & 0xff) << 56;
    for (std::size_t k = 0; i + k < length; ++k)
        last |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i + k])) << (8 * k);
    state.compress(last);
    state.v2 ^= 0xff;
    for (int r = 0; r < 3; ++r)
        state.round();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

std::string notification_tag(std::string_view id)
{
    std::string bytes(id);
    bytes.push_back(static_cast<char>(0xff));
    return fmt::format("{:016x}", siphash13(bytes));
}

} // namespace lk::notify
