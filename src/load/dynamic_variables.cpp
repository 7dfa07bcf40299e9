/*
 * Replaces placeholders by scanning the text from left to right, copying what lies between them
 * and putting values in their place. expand_dynamic_variables feeds the result of one expand_once
 * pass into the next, so a value may itself hold placeholders. expand_once sends a name either to
 * dynamic_value or to the caller's resolver. The random values are drawn from the bytes of a fresh
 * UUID, the time values from the clock.
 */
#include "load/dynamic_variables.h"

#include <array>
#include <cstdint>
#include <ctime>

#include <fmt/format.h>

#include "support/clock.h"
#include "support/random.h"

namespace lk::load {

namespace {

// Ends values that lead back to themselves: if the resolver answers "{{a}}" for "a", each pass
// replaces something and the loop would not stop by itself.
constexpr int max_passes = 20;
constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";

using Bytes = std::array<std::uint8_t, 16>;

// 16 random bytes made into a version-4 UUID's bytes.
Bytes uuid_bytes()
{
    Bytes bytes;
    fill_random(bytes.data(), bytes.size());
    // The high four bits become the version and the low four stay random: 0xab turns into 0x4b.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    return bytes;
}

std::string uuid_text(const Bytes& b)
{
    return fmt::format(
        "{:02x}{:02x}{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}{:02x}{:02x}{:02x}{:02x}", b[0],
        b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

// The UUID's 128-bit value modulo `divisor`, big-endian.
std::uint64_t uuid_modulo(const Bytes& bytes, std::uint64_t divisor)
{
    unsigned __int128 value = 0;
    for (auto byte : bytes)
        value = (value << 8) | byte;
    return static_cast<std::uint64_t>(value % divisor);
}

std::string iso_timestamp(std::int64_t ms)
{
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc {};
    gmtime_r(&seconds, &utc);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
        utc.tm_hour, utc.tm_min, utc.tm_sec, ms % 1000);
}

std::string hex_color(const Bytes& bytes)
{
    // Bytes 0 to 7 are read with byte 0 lowest, so the mask keeps bytes 2, 1 and 0: a UUID that
    // starts 0x12, 0x34, 0x56 gives "#563412".
    std::uint64_t low = 0;
    for (int i = 7; i >= 0; --i)
        low = (low << 8) | bytes[static_cast<std::size_t>(i)];
    return fmt::format("#{:06x}", low & 0xffffff);
}

// One pass over the text; `replaced` tells whether a placeholder got a value.
std::string expand_once(std::string_view text, const VariableResolver& resolve, bool& replaced)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        auto open = text.find("{{", at);
        if (open == std::string_view::npos)
            break;
        out.append(text, at, open - at);
        auto close = text.find("}}", open + 2);
        std::string_view name = close == std::string_view::npos ? std::string_view {}
                                                                : text.substr(open + 2, close - open - 2);
        std::optional<std::string> value;
        // A brace inside the name means that an inner placeholder may start there. In "{{a{{b}}"
        // the name "a{{b" is refused, only the first "{{" is copied, and the scan goes on at "a"
        // and still finds "{{b}}".
        if (close != std::string_view::npos && name.find_first_of("{}") == std::string_view::npos)
            value = name.starts_with('$') ? dynamic_value(name) : (resolve ? resolve(name) : std::nullopt);
        if (!value) {
            out += "{{";
            at = open + 2;
            continue;
        }
        out += *value;
        replaced = true;
        at = close + 2;
    }
    if (at < text.size())
        out.append(text, at);
    return out;
}

} // namespace

std::optional<std::string> dynamic_value(std::string_view name)
{
    if (name == "$guid" || name == "$randomUUID")
        return uuid_text(uuid_bytes());
    if (name == "$timestamp")
        return std::to_string(now_unix_ms() / 1000);
    if (name == "$isoTimestamp")
        return iso_timestamp(now_unix_ms());
    // The remainder by 1001 runs from 0 to 1000, both included.
    if (name == "$randomInt")
        return std::to_string(uuid_modulo(uuid_bytes(), 1001));
    if (name == "$randomEmail")
        return fmt::format("user{}@example.com", uuid_modulo(uuid_bytes(), 100000));
    // Byte 0 is left alone by the version and variant bits, so its lowest bit is still random.
    if (name == "$randomBoolean")
        return std::string((uuid_bytes()[0] & 1) ? "true" : "false");
    if (name == "$randomHexColor")
        return hex_color(uuid_bytes());
    if (name == "$randomAlphaNumeric")
        return std::string(1, alphabet[uuid_modulo(uuid_bytes(), alphabet.size())]);
    return std::nullopt;
}

std::string expand_dynamic_variables(std::string_view text, const VariableResolver& resolve)
{
    std::string current(text);
    for (int pass = 0; pass < max_passes && current.find("{{") != std::string::npos; ++pass) {
        bool replaced = false;
        current = expand_once(current, resolve, replaced);
        // What is left had no value in this pass, so the text came out unchanged.
        if (!replaced)
            break;
    }
    return current;
}

} // namespace lk::load
