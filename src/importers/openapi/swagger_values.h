#pragma once

#include <string>
#include <vector>

#include "support/json.h"

namespace lk::openapi {

// Every "$ref" text anywhere in the value moved from its Swagger 2.0 place
// (definitions, parameters, responses) to its OpenAPI 3 place under components.
void upgrade_swagger_refs(Json& value);

// The text elements of an array, in order; nothing for anything else.
std::vector<std::string> string_list(const Json* value);

// The first media type that reads as JSON ("application/json...", "+json", "*/*"),
// else the first one, else "application/json".
std::string preferred_json_media_type(const std::vector<std::string>& media_types);

// The schema of a non-body parameter, built from its type keywords.
Json swagger_parameter_schema(const Json& parameter);
// A non-body parameter with its "schema" (and "example" from "x-example").
Json upgrade_swagger_parameter(const Json& parameter);
// A response with "content" built from its schema, examples and what is produced.
Json upgrade_swagger_response(const Json& response, const std::vector<std::string>& produces);

} // namespace lk::openapi
