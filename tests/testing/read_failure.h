#pragma once

#include <string>

#include "support/json_record.h"

namespace lk::testing {

// What reading the parsed JSON text as a T fails with; "" when it reads.
template <typename T>
std::string value_read_failure(const char* json)
{
    auto read = read_json_value<T>(parse_json(json).value());
    return read.is_error() ? read.error().message : "";
}

} // namespace lk::testing
