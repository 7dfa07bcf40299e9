#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/request_data.h"
#include "support/json.h"

namespace lk::postman {

// Conversions of JSON values and common Postman shapes to the request document's
// parts. Pure; none of them fails. A null pointer stands for an absent value.

// Absent or null: empty; booleans "true"/"false"; numbers and containers as
// their compact JSON text; a text unchanged.
std::string json_text(const Json* value);
std::string json_text(const Json& value);
// `json_text` trimmed of Unicode white space; none when that leaves nothing.
std::optional<std::string> json_text_trimmed(const Json* value);
// The JSON text with line breaks and two spaces of indent a level; none when a
// text in it is not UTF-8.
std::optional<std::string> pretty_json(const Json& value);
// A text as it is, an object's "content" text, else empty.
std::string description_from_postman(const Json* value);
// The object elements of a list as key-value rows ("disabled": true disables).
std::vector<documents::KeyValue> key_values_from_postman(const Json* value);
// A list as `key_values_from_postman`, or a text of "Key: value" lines ("//"
// disables a line).
std::vector<documents::KeyValue> headers_from_postman(const Json* value);
// The query of a URL text split on "&" and the first "="; nothing decoded.
std::vector<documents::KeyValue> query_params_from_url(std::string_view url);

// The member under the key; null when the value is no object or has none.
const Json* member(const Json* object, std::string_view key);
// The member when it is a text.
std::optional<std::string> text_member(const Json* object, std::string_view key);

} // namespace lk::postman
