#pragma once

#include "support/json.h"

namespace lk::openapi {

// A Swagger 2.0 document rewritten into OpenAPI 3 shape: one server from host,
// basePath and schemes; definitions, parameters, responses and security definitions
// under "components"; body and form parameters as request bodies. A new document;
// it gets no "openapi" member.
Json swagger_to_openapi(const Json& document);

} // namespace lk::openapi
