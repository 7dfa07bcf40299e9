#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/result.h"

namespace lk {

// Every JSON value of the core: members keep their order.
using Json = nlohmann::ordered_json;

// A reader failure: the message and where reading stopped (lines from 1).
struct JsonError {
    std::string message;
    std::size_t line = 0;
    std::size_t column = 0;

    // "<message> at line L column C", or the bare message when there is no position.
    std::string display() const;
};

// Strict reader of a whole text into a value: duplicate keys refused, 127 levels,
// only whitespace after the value.
Result<Json, JsonError> parse_json(std::string_view text);

// The compact exact writer: fixed escapes, shortest round-trip numbers.
std::string write_json(const Json& value);

// A failure of a reader that takes a record from an already parsed value: the
// message alone, without a position.
struct ValueError {
    std::string message;
};

// Messages of the value readers (no position).
// What a value is, as the failure texts name it: null, boolean `true`, integer `5`,
// floating point `1.5`, string "x", sequence, map.
std::string json_found(const Json& value);
// "invalid type: <found>, expected <expected>".
std::string json_invalid_type(const Json& found, std::string_view expected);

} // namespace lk
