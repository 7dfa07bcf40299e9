#pragma once

#include <string_view>
#include <vector>

namespace lk {

// One "name=value" piece of a query or form text, as it stands (not decoded); a
// piece without "=" is all name, with an empty value.
struct QueryPair {
    std::string_view name;
    std::string_view value;
};

// The pieces between the "&"s of the text, in order; empty pieces are left out.
// They point into the text.
std::vector<QueryPair> split_query_pairs(std::string_view text);

} // namespace lk
