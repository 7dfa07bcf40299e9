#include "support/json.h"

#include <fmt/format.h>

namespace lk {

std::string JsonError::display() const
{
    if (line == 0)
        return message;
    return fmt::format("{} at line {} column {}", message, line, column);
}

std::string json_found(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_integer:
        return fmt::format("integer `{}`", value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case Json::value_t::number_float: {
        // Written with a decimal point, as the reader names floats.
        std::string text = write_json(value);
        if (text.find_first_of(".eE") == std::string::npos)
            text += ".0";
        return fmt::format("floating point `{}`", text);
    }
    case Json::value_t::string:
        return "string " + write_json(value);
    case Json::value_t::array:
        return "sequence";
    case Json::value_t::object:
        return "map";
    default:
        return "bytes";
    }
}

std::string json_invalid_type(const Json& found, std::string_view expected)
{
    return fmt::format("invalid type: {}, expected {}", json_found(found), expected);
}

} // namespace lk
