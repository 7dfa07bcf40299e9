#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "importers/openapi/openapi_context.h"
#include "importers/openapi/schema_examples.h"
#include "support/json.h"

namespace lk::openapi {

// One member of a content map: the media type as written and its object.
struct MediaTypeChoice {
    const std::string* name = nullptr;
    const Json* media = nullptr;
};

// JSON first, then urlencoded forms, multipart, XML, text; else the first member.
std::optional<MediaTypeChoice> pick_media_type(const Json& content);

// The first value of an `examples` member: an array's first element, or the
// "value" of the first Example object (through its reference, never fetched).
std::optional<Json> first_example(OpenApiContext& context, const Json& examples);

// The example of a media type or parameter object: "example", else the first of
// "examples", else one made from "schema", else null.
Json media_example(OpenApiContext& context, const Json& object, ExampleUse use);
// The same as JSON text with two spaces a level.
std::string media_example_pretty(OpenApiContext& context, const Json& object, ExampleUse use);

// The template cut at "/", each "{name}" as the path variable ":name" where the
// segment can be read back so ("{Sid}.json", "{base}...{head}").
std::vector<std::string> path_template_segments(std::string_view path_template);

// The segments joined again with "/".
std::string postman_path(std::string_view path_template);

} // namespace lk::openapi
