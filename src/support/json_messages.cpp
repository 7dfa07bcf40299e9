/*
 * Builds the failure texts that the JSON readers share, so text and parsed-value sources word the
 * same fault alike. `json_invalid_type` takes its description of the value from `json_found`, and
 * that relies on the JSON writer for floats and strings.
 */
#include "support/json.h"
#include "support/json_record.h"

#include <fmt/format.h>

namespace lk {

std::string JsonError::display() const
{
    // Lines count from 1, so 0 means that no position was recorded.
    if (line == 0)
        return message;
    return fmt::format("{} at line {} column {}", message, line, column);
}

std::string json_found(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    // Signed and unsigned integers are fetched by their own type, since an unsigned value above
    // the signed 64-bit maximum would not fit the other.
    case Json::value_t::number_integer: return fmt::format("integer `{}`", value.get<std::int64_t>());
    case Json::value_t::number_unsigned: return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case Json::value_t::number_float: {
        // Written with a decimal point, as the reader names floats.
        std::string text = write_json(value);
        // An exponent already marks a float, so 1e+21 stays as it is.
        if (text.find_first_of(".eE") == std::string::npos)
            text += ".0";
        return fmt::format("floating point `{}`", text);
    }
    // The writer supplies the quotes and escapes, so a line break in the value shows as \n.
    case Json::value_t::string: return "string " + write_json(value);
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    // Reached by the library's remaining kinds, binary and discarded values.
    default: return "bytes";
    }
}

std::string json_missing_field(std::string_view key) { return fmt::format("missing field `{}`", key); }

std::string json_duplicate_field(std::string_view key) { return fmt::format("duplicate field `{}`", key); }

std::string json_invalid_type(const Json& found, std::string_view expected)
{
    return fmt::format("invalid type: {}, expected {}", json_found(found), expected);
}

} // namespace lk

namespace lk {

// The wording follows the number of names, listed in the order given: three names a, b, c end in
// "expected one of `a`, `b`, `c`".
std::string json_unknown_variant(std::string_view found, std::span<const std::string_view> names)
{
    std::string expected;
    if (names.empty()) {
        expected = "there are no variants";
    } else if (names.size() == 1) {
        expected = fmt::format("expected `{}`", names[0]);
    } else if (names.size() == 2) {
        expected = fmt::format("expected `{}` or `{}`", names[0], names[1]);
    } else {
        expected = "expected one of ";
        for (std::size_t i = 0; i < names.size(); ++i)
            expected += fmt::format("{}`{}`", i ? ", " : "", names[i]);
    }
    return fmt::format("unknown variant `{}`, {}", found, expected);
}

} // namespace lk
