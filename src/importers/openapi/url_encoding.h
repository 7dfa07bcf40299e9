#pragma once

#include <string>
#include <string_view>

namespace lk::openapi {

enum class Part { Key, Value };

// A query key or value from the description, percent-encoded where it would end
// the pair, the query or the URL (" ", "#", "&", "+", "%", controls; "=" in keys).
std::string encode_query_text(std::string_view text, Part part);

// A cookie name or value, percent-encoded where it would end the pair or the
// header (" ", ";", ",", quotes, "%", controls; "=" in names).
std::string encode_cookie_text(std::string_view text, Part part);

} // namespace lk::openapi
