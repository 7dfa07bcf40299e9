#pragma once

#include <string_view>
#include <vector>

#include "documents/auth.h"
#include "documents/request_data.h"
#include "support/json.h"

namespace lk::db {

// The parts of a request that comparisons name, in their fixed order:
// "url", "params", "headers", "body", "auth", "scripts", "settings", "description", "examples".
// `method`, the name, `protocol`, `messages` and the document's `examples` count are not compared.

// The names of the parts in which two requests (each with its list of saved
// examples; pass empty lists when there are none) differ, in the fixed order.
// Symmetric; empty when no compared part differs.
std::vector<std::string_view> request_fields_differ(const documents::RequestData& a,
    const std::vector<Json>& a_examples, const documents::RequestData& b, const std::vector<Json>& b_examples);

// Equal texts, `postmanType` both absent or equal, `postmanRaw` both absent or
// equal JSON values (member order ignored, 1 and 1.0 different).
bool auth_equal(const documents::Auth& a, const documents::Auth& b);

} // namespace lk::db
