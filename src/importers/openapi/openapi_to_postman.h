#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "importers/openapi/example_budget.h"
#include "importers/openapi/openapi_context.h"
#include "support/json.h"

namespace lk::openapi {

struct ConvertedCollection {
    Json collection;
    std::vector<OpenApiNote> notes;
};

// One OpenAPI 3 or Swagger 2.0 document as a Postman v2.1 collection: folders by
// first tag, a request per operation, the "baseUrl" variable and the secret
// variables its authorization refers to, and the documented response schemas
// under "_larkspire_openapi". Never fails; what was not carried over is in the notes.
ConvertedCollection openapi_to_postman(const Json& document, std::string_view fallback_name, ExampleLimits limits = {});

} // namespace lk::openapi
