#pragma once

// The JSONPath subset of json checks and extraction: names, indexes (negative from the
// end), wildcards and descendants by name.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "support/json.h"
#include "support/result.h"

namespace lk::load {

struct NameStep {
    std::string name;
};
struct IndexStep {
    std::int64_t index = 0;
};
struct WildcardStep { };
struct DescendantStep {
    std::string name;
};

using PathStep = std::variant<NameStep, IndexStep, WildcardStep, DescendantStep>;
// Empty: the document's root.
using JsonPath = std::vector<PathStep>;

// A path that begins with neither "$" nor "[" reads as "$." before it.
Result<JsonPath, std::string> parse_json_path(std::string_view text);
// The nodes the path selects, in document order; may repeat a node.
std::vector<const Json*> eval_json_path(const JsonPath& path, const Json& document);

} // namespace lk::load
