#pragma once

#include <string>
#include <utility>
#include <vector>

#include "importers/openapi/openapi_context.h"
#include "support/json.h"

namespace lk::openapi {

enum class ExampleUse { Request, Response };

// The properties of an object schema with its `allOf` members merged in: among
// the members the first definition of a name wins, the schema's own properties
// override them in place. Property schemas are kept as written.
using PropertyList = std::vector<std::pair<std::string, const Json*>>;
PropertyList collect_properties(OpenApiContext& context, const Json& schema);

// One example value made from a schema: given values first, then the first
// alternative, then by type. Read-only properties stay out of requests, write-only
// ones out of responses; a reference already on the current path, depth 13 and
// the context's example budget end a branch with null. `ref_path` is left as found.
Json example_from_schema(
    OpenApiContext& context, const Json& schema, ExampleUse use, int depth, std::vector<std::string>& ref_path);
// The same as an outermost call: depth 0, an empty path, an allowance of its own.
// The example made from a bare reference is kept: its next use repeats the charge.
Json example_from_schema(OpenApiContext& context, const Json& schema, ExampleUse use);
// That example as JSON text with two spaces a level (`pretty_json`), written once per kept example.
std::string pretty_example_from_schema(OpenApiContext& context, const Json& schema, ExampleUse use);

} // namespace lk::openapi
