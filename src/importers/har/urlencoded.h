#pragma once

#include <string_view>

#include "support/json.h"

namespace lk::importers::har {

// The pairs of an application/x-www-form-urlencoded text as {key, value} rows.
Json urlencoded_rows(std::string_view text);

} // namespace lk::importers::har
