#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/json.h"

namespace lk::openapi {

// How a parameter's value is written: its `style` (form for query and cookie values,
// simple for path and header values when none is given) and `explode` (true for
// form, false for the others when none is given).
struct ParameterStyle {
    std::string style;
    bool explode = false;
};
ParameterStyle parameter_style(const Json& parameter, std::string_view in);
// The same for a field of a form body, from its entry in the media type's `encoding`.
ParameterStyle field_style(const Json* encoding);

using NamedValue = std::pair<std::string, std::string>;

// The name and value pairs a query, cookie or form value makes: an exploded array
// repeats the name, an exploded object gives one pair per member (deepObject
// as "name[member]"), other arrays and objects are joined in one value.
std::vector<NamedValue> styled_pairs(const ParameterStyle& style, const std::string& name, const Json& value);

// The one text a path or header value makes: simple "a,b", label ".a.b", matrix
// ";name=a;name=b" and their unexploded forms.
std::string styled_text(const ParameterStyle& style, const std::string& name, const Json& value);

} // namespace lk::openapi
