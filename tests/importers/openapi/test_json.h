#pragma once

#include <string_view>

#include "support/json.h"

namespace lk::openapi::testing {

// A document written in the test as JSON text; a malformed one fails the test loudly.
inline Json json(std::string_view text)
{
    auto parsed = parse_json(text);
    if (parsed.is_error())
        throw std::runtime_error(parsed.error().display());
    return parsed.release_value();
}

} // namespace lk::openapi::testing
