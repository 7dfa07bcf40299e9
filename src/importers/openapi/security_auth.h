#pragma once

#include <optional>

#include "importers/openapi/openapi_context.h"
#include "support/json.h"

namespace lk::openapi {

// The Postman authorization object of a security requirement list: the first
// scheme of the first non-empty requirement, credentials as secret variable
// references. None when the list is unusable; a scheme that cannot be expressed
// leaves an authorization note instead.
std::optional<Json> security_to_auth(OpenApiContext& context, const Json& requirements);

} // namespace lk::openapi
