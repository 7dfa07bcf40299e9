#pragma once

#include <optional>
#include <string>

#include "support/json.h"
#include "support/result.h"

namespace lk::exporting {

// The Postman JSON kept with a row as the object an export starts from: an
// empty object for no text, text that does not parse or a value that is no
// object; otherwise that object without our bookkeeping keys "_postman_v3"
// and "_larkspire".
Json kept_postman_object(const std::optional<std::string>& kept_text);

// Exported files: two spaces of indent, members in their order, no final line
// break. A text that is not UTF-8 fails with an Json error.
Result<std::string> export_json_text(const Json& document);

} // namespace lk::exporting
