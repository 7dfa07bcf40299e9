/*
 * Fills the dynamic placeholders of a text with values made during the call. expand_dynamic_values
 * repeats expand_once, which scans from left to right and asks dynamic_value about the name
 * between each pair of braces. A placeholder that appears twice gets a fresh value each time.
 */
#include "mock/dynamic_values.h"

#include <ctime>
#include <optional>

#include <fmt/format.h>

#include "support/clock.h"
#include "support/random.h"
#include "support/uuid.h"

namespace lk::mock {

namespace {

std::string iso_timestamp()
{
    auto ms = now_unix_ms();
    std::time_t seconds = ms / 1000;
    std::tm parts {};
    gmtime_r(&seconds, &parts);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", parts.tm_year + 1900, parts.tm_mon + 1,
        parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, ms % 1000);
}

std::optional<std::string> dynamic_value(std::string_view name)
{
    if (name == "$guid" || name == "$randomUUID")
        return new_uuid_v4();
    if (name == "$timestamp")
        return std::to_string(now_unix_ms() / 1000);
    if (name == "$isoTimestamp")
        return iso_timestamp();
    if (name == "$randomInt") {
        std::uint8_t byte = 0;
        fill_random(&byte, 1);
        // Scales the byte to 0 through 996: 128 gives 500 and 255 gives 996.
        return std::to_string(byte * 1000 / 256);
    }
    return std::nullopt;
}

// One pass; answers whether anything was replaced.
bool expand_once(std::string& text)
{
    std::string out;
    bool replaced = false;
    std::size_t at = 0;
    while (true) {
        auto open = text.find("{{", at);
        if (open == std::string::npos)
            break;
        auto close = text.find("}}", open + 2);
        if (close == std::string::npos)
            break;
        auto name = std::string_view(text).substr(open + 2, close - open - 2);
        out.append(text, at, open - at);
        // A name that holds a brace is not looked up: in "{{a{{$guid}}" it runs from the first
        // opening pair, so the whole piece is copied unchanged.
        auto value = name.find_first_of("{}") == std::string_view::npos ? dynamic_value(name) : std::nullopt;
        if (value) {
            out += *value;
            replaced = true;
        } else {
            out.append(text, open, close + 2 - open);
        }
        at = close + 2;
    }
    out.append(text, at);
    text = std::move(out);
    return replaced;
}

} // namespace

std::string expand_dynamic_values(std::string_view text)
{
    std::string out(text);
    // Kept placeholders still contain "{{", so a pass that replaces nothing has to end the loop.
    for (int pass = 0; pass < 20 && out.find("{{") != std::string::npos; ++pass)
        if (!expand_once(out))
            break;
    return out;
}

} // namespace lk::mock
