#pragma once

#include <string_view>

#include "support/json.h"

namespace lk::db {

// JSON value equality of the request comparisons: a number written without
// fraction or exponent is an integer and never equals a floating-point number
// (1 and 1.0 differ); object members are compared by key, in any order;
// strings byte for byte. nlohmann's == is not used: it calls 1 and 1.0 equal
// and, for ordered objects, cares about member order.
bool json_values_equal(const Json& a, const Json& b);

// Two body texts: equal when equal after trimming white space at both ends,
// else when both read as JSON documents with equal values.
bool text_bodies_equal(std::string_view a, std::string_view b);

} // namespace lk::db
