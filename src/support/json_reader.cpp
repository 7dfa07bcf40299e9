#include "support/json.h"

namespace lk {

// FIXME: replace with the strict reader (duplicate keys, exact messages, 127 levels).
Result<Json, JsonError> parse_json(std::string_view text)
{
    auto value = Json::parse(text, nullptr, false);
    if (value.is_discarded())
        return JsonError {"expected value", 1, 1};
    return value;
}

} // namespace lk
