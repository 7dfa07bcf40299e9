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
// The same, appended to `out`.
void append_json(std::string& out, const Json& value);
// A text as a JSON string: quote and backslash escaped, \b \f \n \r \t, other bytes
// below 0x20 as \u00XX (lower-case hex); everything else, "/" and UTF-8 included, as is,
// except bytes that are not UTF-8, which become U+FFFD.
void append_json_string(std::string& out, std::string_view text);
// A float as the writer prints it: the shortest digits that read back, plain from
// 1e-6 up to below 1e21 and in exponent form (1e+21, 1e-7) outside, whole values
// keeping ".0"; not finite gives null.
std::string format_json_double(double value);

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
// "missing field `key`": the one text of a record's absent required field.
std::string json_missing_field(std::string_view key);
// "duplicate field `key`": a record's key met twice.
std::string json_duplicate_field(std::string_view key);

} // namespace lk
