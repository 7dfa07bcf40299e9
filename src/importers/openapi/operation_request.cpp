#include "importers/openapi/operation_request.h"

#include <algorithm>

#include "importers/openapi/content_pickers.h"
#include "importers/openapi/json_access.h"
#include "importers/openapi/schema_examples.h"
#include "importers/openapi/url_encoding.h"
#include "support/ascii_text.h"

namespace lk::openapi {

namespace {

bool same_member(const Json& a, const Json& b, std::string_view key)
{
    const Json* left = member(a, key);
    const Json* right = member(b, key);
    return left && right ? *left == *right : left == right;
}

std::string parameter_value(OpenApiContext& context, const Json& parameter)
{
    if (const Json* example = member(parameter, "example"))
        return value_text(*example);
    if (const Json* examples = member(parameter, "examples"))
        if (auto value = first_example(context, *examples))
            return value_text(*value);
    const Json* schema_member = member(parameter, "schema");
    const Json* schema = schema_member ? resolve_reference(context, *schema_member) : nullptr;
    if (!schema)
        return {};
    if (const Json* example = member(*schema, "example"))
        return value_text(*example);
    if (const Json* fallback = member(*schema, "default"))
        return value_text(*fallback);
    if (const Json* options = array_member(*schema, "enum"); options && !options->empty())
        return value_text(options->front());
    return {};
}

bool is_true(const Json* value) { return value && value->is_boolean() && value->get<bool>(); }

bool is_dropped_header(std::string_view name)
{
    std::string lower = ascii_lower(name);
    return lower == "authorization" || lower == "content-type" || lower == "accept";
}

std::string cookie_header(const std::vector<std::pair<std::string, std::string>>& cookies)
{
    std::string header;
    for (const auto& [name, value] : cookies) {
        if (!header.empty())
            header += "; ";
        header += encode_cookie_text(name, Part::Key) + "=" + encode_cookie_text(value, Part::Value);
    }
    return header;
}

bool is_form_media(std::string_view lower)
{
    return lower.starts_with("application/x-www-form-urlencoded") || lower.starts_with("multipart/form-data");
}

std::vector<std::string> required_names(const Json& schema)
{
    std::vector<std::string> names;
    if (const Json* required = array_member(schema, "required"))
        for (const auto& name : *required)
            if (name.is_string())
                names.push_back(name.get<std::string>());
    return names;
}

bool is_file_field(const Json& property)
{
    const std::string* format = text_member(property, "format");
    return (format && (*format == "binary" || *format == "base64")) || has_member(property, "contentMediaType");
}

Json form_field(OpenApiContext& context, const std::string& name, const Json& property_schema, bool multipart,
    const Json& example, const std::vector<std::string>& required)
{
    const Json& property = resolved_or_null(context, property_schema);
    Json field = Json::object();
    append_new_member(field, "key", name);
    if (multipart && is_file_field(property)) {
        append_new_member(field, "type", "file");
        append_new_member(field, "src", "");
    } else {
        const Json* given = member(example, name);
        append_new_member(
            field, "value", value_text(given ? *given : example_from_schema(context, property, ExampleUse::Request)));
        if (multipart)
            append_new_member(field, "type", "text");
    }
    if (const std::string* description = text_member(property, "description"); description && !description->empty())
        append_new_member(field, "description", *description);
    if (std::find(required.begin(), required.end(), name) == required.end())
        append_new_member(field, "disabled", true);
    return field;
}

Json form_body(OpenApiContext& context, const Json& media, bool multipart)
{
    const Json* schema_member = member(media, "schema");
    const Json& schema = schema_member ? resolved_or_null(context, *schema_member) : null_json();
    std::vector<std::string> required = required_names(schema);
    Json example = media_example(context, media, ExampleUse::Request);
    Json fields = Json::array();
    for (const auto& [name, property] : collect_properties(context, schema))
        fields.push_back(form_field(context, name, *property, multipart, example, required));
    const char* mode = multipart ? "formdata" : "urlencoded";
    return Json {{"mode", mode}, {mode, std::move(fields)}};
}

} // namespace

std::vector<Json> merged_parameters(OpenApiContext& context, const Json& path_item, const Json& operation)
{
    std::vector<Json> merged;
    auto merge_from = [&](const Json& owner) {
        const Json* list = array_member(owner, "parameters");
        if (!list)
            return;
        for (const auto& element : *list) {
            Json parameter = resolved_or_null(context, element);
            auto same = std::find_if(merged.begin(), merged.end(), [&](const Json& known) {
                return same_member(known, parameter, "name") && same_member(known, parameter, "in");
            });
            if (same != merged.end())
                *same = std::move(parameter);
            else
                merged.push_back(std::move(parameter));
        }
    };
    merge_from(path_item);
    merge_from(operation);
    return merged;
}

namespace {

// The Postman row of a query, path or header parameter. Query keys and values are
// encoded: they go into the URL as they are.
Json parameter_row(const Json& parameter, std::string_view in, std::string name, std::string value)
{
    Json row = Json::object();
    bool query = in == "query";
    append_new_member(row, "key", query ? encode_query_text(name, Part::Key) : std::move(name));
    append_new_member(row, "value", query ? encode_query_text(value, Part::Value) : std::move(value));
    if (const std::string* description = text_member(parameter, "description"); description && !description->empty())
        append_new_member(row, "description", *description);
    if (in != "path" && !is_true(member(parameter, "required")))
        append_new_member(row, "disabled", true);
    return row;
}

} // namespace

RequestParameters sort_parameters(OpenApiContext& context, const std::vector<Json>& parameters)
{
    RequestParameters sorted;
    std::vector<std::pair<std::string, std::string>> cookies;
    for (const auto& parameter : parameters) {
        const std::string* name_text = text_member(parameter, "name");
        std::string name = name_text ? *name_text : std::string();
        std::string value = parameter_value(context, parameter);
        const std::string* in_text = text_member(parameter, "in");
        std::string_view in = in_text ? std::string_view(*in_text) : std::string_view();
        if (in == "cookie")
            cookies.emplace_back(std::move(name), std::move(value));
        else if (in == "query")
            sorted.query.push_back(parameter_row(parameter, in, std::move(name), std::move(value)));
        else if (in == "path")
            sorted.path_variables.push_back(parameter_row(parameter, in, std::move(name), std::move(value)));
        else if (in == "header" && !is_dropped_header(name))
            sorted.headers.push_back(parameter_row(parameter, in, std::move(name), std::move(value)));
    }
    if (!cookies.empty()) {
        context.add_note({.kind = NoteKind::CookieParameters, .count = cookies.size()});
        sorted.headers.push_back(Json {{"key", "Cookie"}, {"value", cookie_header(cookies)}});
    }
    return sorted;
}

Json request_url(std::string_view path_template, const RequestParameters& parameters)
{
    std::string query;
    for (const auto& entry : parameters.query) {
        if (has_member(entry, "disabled"))
            continue;
        if (!query.empty())
            query += '&';
        query += entry.at("key").get_ref<const std::string&>() + "=" + entry.at("value").get_ref<const std::string&>();
    }
    std::string raw = "{{baseUrl}}" + postman_path(path_template);
    if (!query.empty())
        raw += "?" + query;
    Json url = Json::object();
    append_new_member(url, "raw", std::move(raw));
    if (!parameters.query.empty())
        append_new_member(url, "query", parameters.query);
    if (!parameters.path_variables.empty())
        append_new_member(url, "variable", parameters.path_variables);
    return url;
}

BodyText body_text(std::string_view lower, const Json& example)
{
    if (lower.starts_with("application/json") || lower.find("+json") != std::string_view::npos || lower == "*/*")
        return {pretty_json(example), "json"};
    std::string text = example.is_string() ? example.get<std::string>() : std::string();
    if (lower.find("xml") != std::string_view::npos)
        return {std::move(text), "xml"};
    if (lower.find("html") != std::string_view::npos)
        return {std::move(text), "html"};
    return {std::move(text), "text"};
}

std::optional<RequestBody> request_body(OpenApiContext& context, const Json& body_value)
{
    const Json* body = resolve_reference(context, body_value);
    const Json* content = body ? object_member(*body, "content") : nullptr;
    auto choice = content ? pick_media_type(*content) : std::nullopt;
    if (!choice)
        return std::nullopt;
    std::string lower = ascii_lower(*choice->name);
    if (is_form_media(lower))
        return RequestBody {form_body(context, *choice->media, lower.starts_with("multipart/form-data")), std::nullopt};
    BodyText text = body_text(lower, media_example(context, *choice->media, ExampleUse::Request));
    Json raw {{"mode", "raw"}, {"raw", std::move(text.text)}, {"options", {{"raw", {{"language", text.language}}}}}};
    return RequestBody {std::move(raw), *choice->name};
}

} // namespace lk::openapi
