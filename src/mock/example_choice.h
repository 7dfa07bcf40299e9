#pragma once

#include "mock/mock_types.h"
#include "mock/route_table.h"
#include "support/message.h"

namespace lk::mock {

// The answer of the best-fitting example of the table for the call; a call
// that none fits gets a 404 that says why. Fills the entry's example, request
// and note.
MockAnswer choose_example(const RouteTable& table, const MockCall& call, MockLogEntry& entry, Lang lang);

// The path score of a saved route for the call's segments, or none when the
// route does not fit: a literal 3, an equal id 3 and another id 1, a placeholder 2.
std::optional<std::uint32_t> route_path_score(
    const std::vector<PathSegment>& route, const std::vector<std::string>& call);
// One point per saved pair the call carries with the same value ("{{...}}": any value).
std::uint32_t route_query_score(const Pairs& route, const Pairs& call);

struct JsonMatch {
    bool matched = false;
    std::uint32_t points = 0;
};

// Whether the saved value contains the call's value; "{{...}}" strings match anything.
JsonMatch match_json_pattern(const Json& saved, const Json& value);

} // namespace lk::mock
