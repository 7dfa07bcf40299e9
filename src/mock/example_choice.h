#pragma once

#include "mock/mock_types.h"
#include "mock/route_table.h"
#include "support/message.h"

namespace lk::mock {

// The answer of the best-fitting example of the table for the call; a call
// that none fits gets a 404 that says why. Fills the entry's example, request
// and note.
MockAnswer choose_example(const RouteTable& table, const MockCall& call, MockLogEntry& entry, Lang lang);

struct JsonMatch {
    bool matched = false;
    std::uint32_t points = 0;
};

// Whether the saved value contains the call's value; "{{...}}" strings match anything.
JsonMatch match_json_pattern(const Json& saved, const Json& value);

} // namespace lk::mock
