/*
 * Holds the conversions of single Swagger 2.0 values to OpenAPI 3: references, media type lists,
 * parameters and responses. The reference rewrite changes a tree in place, whereas the parameter
 * and response functions return new values and leave their input alone. Both of these pass input
 * through unchanged when it is a reference or already has the newer shape.
 */
#include "importers/openapi/swagger_values.h"

#include <string_view>

#include "importers/openapi/json_access.h"
#include "support/ascii_text.h"

namespace lk::openapi {

namespace {

// Replaces the prefix and keeps the rest: "#/definitions/Pet" becomes "#/components/schemas/Pet".
// Other references, such as those into another document, stay as they are. No new prefix matches
// an old one, so a second run changes nothing.
void upgrade_ref_text(std::string& ref)
{
    static constexpr std::pair<std::string_view, std::string_view> moves[] = {
        {"#/definitions/", "#/components/schemas/"},
        {"#/parameters/", "#/components/parameters/"},
        {"#/responses/", "#/components/responses/"},
    };
    for (const auto& [from, to] : moves) {
        if (ref.starts_with(from)) {
            ref.replace(0, from.size(), to);
            return;
        }
    }
}

// Accepts parameters after the type, as in "application/json; charset=utf-8", and suffix types
// such as "application/problem+json". The wildcard has to match exactly.
bool reads_as_json(std::string_view media_type)
{
    std::string lower = ascii_lower(media_type);
    return lower.starts_with("application/json") || lower.find("+json") != std::string::npos || lower == "*/*";
}

} // namespace

void upgrade_swagger_refs(Json& value)
{
    // An explicit stack: a document may nest deeper than the call stack allows.
    std::vector<Json*> pending {&value};
    // The pointers on the stack stay valid because the walk edits strings in place and does not
    // add or remove elements.
    while (!pending.empty()) {
        Json* current = pending.back();
        pending.pop_back();
        if (!current->is_structured())
            continue;
        if (current->is_object()) {
            auto ref = current->find("$ref");
            // The string test spares a schema property that happens to be named "$ref", whose
            // value is an object.
            if (ref != current->end() && ref->is_string())
                upgrade_ref_text(ref->get_ref<std::string&>());
        }
        // Members of an object and elements of an array alike.
        for (auto& child : *current)
            if (child.is_structured())
                pending.push_back(&child);
    }
}

// Takes a pointer so that the result of a member lookup can be passed directly: null or a value
// that is not an array gives an empty list. Elements that are not strings are skipped.
std::vector<std::string> string_list(const Json* value)
{
    std::vector<std::string> texts;
    if (!value || !value->is_array())
        return texts;
    for (const auto& element : *value)
        if (element.is_string())
            texts.push_back(element.get<std::string>());
    return texts;
}

// The first JSON type in list order wins and is returned as written, not lowered. Without one the
// first type is used, and an empty list gives "application/json".
std::string preferred_json_media_type(const std::vector<std::string>& media_types)
{
    for (const auto& media_type : media_types)
        if (reads_as_json(media_type))
            return media_type;
    return media_types.empty() ? "application/json" : media_types.front();
}

// Swagger writes these keywords on the parameter itself, while OpenAPI 3 expects them in a schema.
Json swagger_parameter_schema(const Json& parameter)
{
    Json schema = Json::object();
    if (!parameter.is_object())
        return schema;
    for (std::string_view key : {"type", "format", "items", "enum", "default", "minimum", "maximum", "pattern"})
        if (const Json* value = member(parameter, key))
            append_new_member(schema, std::string(key), *value);
    if (const Json* example = member(parameter, "x-example"))
        append_new_member(schema, "example", *example);
    return schema;
}

namespace {

// An array's collectionFormat as a style and explode: csv (the default) and tsv
// joined in one value, ssv and pipes with their separators, multi repeating the name.
void add_array_style(Json& upgraded, const Json& parameter)
{
    const std::string* type = text_member(parameter, "type");
    if (!type || *type != "array")
        return;
    const std::string* format = text_member(parameter, "collectionFormat");
    std::string_view given = format ? std::string_view(*format) : std::string_view("csv");
    const std::string* in = text_member(parameter, "in");
    // The space and pipe delimited styles are defined for query parameters, so elsewhere these
    // formats add no style.
    bool query = in && *in == "query";
    if (given == "ssv" && query)
        append_new_member(upgraded, "style", "spaceDelimited");
    else if (given == "pipes" && query)
        append_new_member(upgraded, "style", "pipeDelimited");
    // Written even when false, because OpenAPI 3 explodes query arrays by default. With csv the
    // values 1 and 2 give ids=1,2, with multi ids=1&ids=2.
    append_new_member(upgraded, "explode", given == "multi");
}

} // namespace

Json upgrade_swagger_parameter(const Json& parameter)
{
    // A body parameter has a schema already and is returned untouched, like a reference.
    if (!parameter.is_object() || has_member(parameter, "$ref") || has_member(parameter, "schema"))
        return parameter;
    Json upgraded = parameter;
    append_new_member(upgraded, "schema", swagger_parameter_schema(parameter));
    // Runs when neither member is present, so a value already given is kept and not added twice.
    if (!has_member(parameter, "style") && !has_member(parameter, "explode"))
        add_array_style(upgraded, parameter);
    // The example is put on the parameter as well as in its schema.
    if (const Json* example = member(parameter, "x-example"))
        set_member(upgraded, "example", *example);
    return upgraded;
}

Json upgrade_swagger_response(const Json& response, const std::vector<std::string>& produces)
{
    if (response.is_object() && (has_member(response, "$ref") || has_member(response, "content")))
        return response;
    Json upgraded = Json::object();
    const Json* description = member(response, "description");
    // OpenAPI 3 requires a description on a response, so one is always written, even for input
    // that is not an object.
    set_member(upgraded, "description", description ? *description : Json(""));
    if (!response.is_object())
        return upgraded;
    const Json* examples = object_member(response, "examples");
    const Json* schema = member(response, "schema");
    bool has_examples = examples && !examples->empty();
    if (!schema && !has_examples)
        return upgraded;
    // The content gets one media type. The first example's type goes before `produces`, so that
    // schema and example end up together: an example for "application/xml" puts both there even if
    // `produces` lists JSON.
    std::string media_type = has_examples ? examples->begin().key() : preferred_json_media_type(produces);
    Json media = Json::object();
    if (schema)
        set_member(media, "schema", *schema);
    if (const Json* example = examples ? member(*examples, media_type) : nullptr)
        set_member(media, "example", *example);
    Json content = Json::object();
    set_member(content, media_type, std::move(media));
    set_member(upgraded, "content", std::move(content));
    return upgraded;
}

} // namespace lk::openapi
