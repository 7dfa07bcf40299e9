#include "importers/har/urlencoded.h"

#include <string>

#include "support/query_pairs.h"
#include "support/percent_encoding.h"

namespace lk::importers::har {

// '+' as a space, percent escapes decoded; invalid UTF-8 replaced.
static std::string decode_form_text(std::string_view text) { return percent_decode(text, true); }

Json urlencoded_rows(std::string_view text)
{
    Json rows = Json::array();
    for (const auto& [name, value] : split_query_pairs(text))
        rows.push_back(Json {{"key", decode_form_text(name)}, {"value", decode_form_text(value)}});
    return rows;
}

} // namespace lk::importers::har
