/*
 * Trims text and writes indented JSON, replacing invalid UTF-8 where dump would by default throw.
 */
#include "importers/openapi/json_access.h"

#include "support/utf8.h"

namespace lk::openapi {

std::string trimmed(std::string_view text) { return std::string(trim_unicode_space(text)); }

std::string pretty_json(const Json& value) { return value.dump(2, ' ', false, Json::error_handler_t::replace); }

} // namespace lk::openapi
