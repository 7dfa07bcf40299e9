#pragma once

#include <string>
#include <string_view>

#include "importers/openapi/openapi_context.h"
#include "support/json.h"

namespace lk::openapi {

// What one operation is read with: its path template, its method in lower case,
// the resolved path item, the operation object as written, and the document's
// "security" value (none when the document has none), and where its requests go:
// "{{baseUrl}}", or the address of the nearest servers of the path or operation.
struct OperationSource {
    std::string_view path;
    std::string_view method;
    const Json& path_item;
    const Json& operation;
    const Json* document_security = nullptr;
    std::string_view base = "{{baseUrl}}";
};

// One Postman request item: name, request (headers, body, URL with query and
// path variables, authorization, description) and a saved example per response.
Json operation_to_item(OpenApiContext& context, const OperationSource& source);

} // namespace lk::openapi
