/*
 * Reads one value and returns it only once `finish` accepts what follows.
 */
#include "support/json.h"
#include "support/json_text_reader.h"

namespace lk {

Result<Json, JsonError> parse_json(std::string_view text)
{
    JsonTextReader reader(text);
    Json value = TRY(reader.read_value());
    TRY(reader.finish());
    return value;
}

} // namespace lk
