#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "importers/openapi/openapi_context.h"
#include "importers/openapi/schema_examples.h"
#include "support/json.h"

namespace lk::openapi {

// The parameters of an operation sorted by where they go.
struct RequestParameters {
    Json query = Json::array();
    Json path_variables = Json::array();
    Json headers = Json::array();
};

// The path item's parameters, then the operation's, resolved; a later one with the
// same "name" and "in" replaces an earlier one in its place.
std::vector<Json> merged_parameters(OpenApiContext& context, const Json& path_item, const Json& operation);

// Query parameters, path variables and headers (with one Cookie header for the
// cookie parameters, noted in the context).
RequestParameters sort_parameters(OpenApiContext& context, const std::vector<Json>& parameters);

// The URL object: "raw" on the base with the enabled query, "query", "variable".
Json request_url(std::string_view base, std::string_view path_template, const RequestParameters& parameters);

// The text and language of a body in that media type (lower case) from its example.
struct BodyText {
    std::string text;
    std::string language;
};
BodyText body_text(std::string_view lower_media_type, const Json& example);
// The same from the example of a media type object (`media_example`).
BodyText media_body_text(OpenApiContext& context, std::string_view lower_media_type, const Json& media, ExampleUse use);

// The request body and, for a raw body, its Content-Type; none without content.
struct RequestBody {
    Json body;
    std::optional<std::string> content_type;
};
std::optional<RequestBody> request_body(OpenApiContext& context, const Json& request_body);

} // namespace lk::openapi
