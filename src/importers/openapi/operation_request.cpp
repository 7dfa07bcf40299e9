/*
 * Builds the parts of a Postman request that come from an operation's parameters and request body.
 * Parameters are first merged from path item and operation, then given a value and a style, and
 * sorted into query rows, path variables and headers; request_url later joins the enabled query
 * rows into the address. Query text is encoded when its row is made, so the URL step must not
 * encode it again. A request body takes one media type from its content and becomes either a list
 * of form fields or raw text with a language. Values come from examples in the document where it
 * has them.
 */
#include "importers/openapi/operation_request.h"

#include <algorithm>

#include "importers/openapi/content_pickers.h"
#include "importers/openapi/json_access.h"
#include "importers/openapi/parameter_styles.h"
#include "importers/openapi/schema_examples.h"
#include "importers/openapi/url_encoding.h"
#include "support/ascii_text.h"

namespace lk::openapi {

namespace {

// Two missing members count as equal and one missing member does not, so parameters that both lack
// "in" can still match by name.
bool same_member(const Json& a, const Json& b, std::string_view key)
{
    const Json* left = member(a, key);
    const Json* right = member(b, key);
    return left && right ? *left == *right : left == right;
}

// The value given for a schema: its example, default or first choice.
const Json* given_value(const Json& schema)
{
    // The order matters: an "example" wins over a "default", and the first "enum" entry is used
    // only when neither is there.
    for (std::string_view key : {"example", "default"})
        if (const Json* value = member(schema, key))
            return value;
    if (const Json* options = array_member(schema, "enum"); options && !options->empty())
        return &options->front();
    return nullptr;
}

// The parameter's value as the description gives it; an array schema without one
// of its own takes the value given for its items.
Json parameter_value(OpenApiContext& context, const Json& parameter)
{
    if (const Json* example = member(parameter, "example"))
        return *example;
    // When no value can be taken from "examples", the search goes on to the schema instead of
    // stopping here.
    if (const Json* examples = member(parameter, "examples"))
        if (auto value = first_example(context, *examples))
            return std::move(*value);
    const Json* schema_member = member(parameter, "schema");
    const Json* schema = schema_member ? resolve_reference(context, *schema_member) : nullptr;
    if (!schema || !schema->is_object())
        return nullptr;
    if (const Json* value = given_value(*schema))
        return *value;
    const Json* items_member = member(*schema, "items");
    const Json* items = items_member ? resolve_reference(context, *items_member) : nullptr;
    const Json* item = items && items->is_object() ? given_value(*items) : nullptr;
    // The item's value is wrapped so that it is styled as an array: an items example of "cat"
    // gives ["cat"], which an unexploded label style writes as ".cat". Without a value the result
    // is null.
    return item ? Json::array({*item}) : Json(nullptr);
}

bool is_true(const Json* value) { return value && value->is_boolean() && value->get<bool>(); }

// These headers are set by other means: authorization comes from the security requirements and
// Content-Type from the chosen body media type. The name is lowered first because header names
// ignore case.
bool is_dropped_header(std::string_view name)
{
    std::string lower = ascii_lower(name);
    return lower == "authorization" || lower == "content-type" || lower == "accept";
}

std::string cookie_header(const std::vector<NamedValue>& cookies)
{
    std::string header;
    for (const auto& [name, value] : cookies) {
        if (!header.empty())
            header += "; ";
        // Name and value are encoded separately, before the "=" and "; " are added, so that these
        // separators stay literal: a=1 and b=2 give "a=1; b=2".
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

// Holds references and a pointer into the caller's data, so it must not outlive the loop step in
// form_body that makes it. A null `encoding` means that the media type describes none for this
// field.
struct FormFieldSource {
    const std::string& name;
    const Json& property;
    const Json* encoding;
};

// The fields one property makes: a file field, or a text field per value its style
// gives (an exploded array repeats the name).
void add_form_fields(Json& fields, OpenApiContext& context, const FormFieldSource& source, bool multipart,
    const Json& example, const std::vector<std::string>& required)
{
    const Json& property = resolved_or_null(context, source.property);
    const std::string* description = text_member(property, "description");
    bool optional = std::find(required.begin(), required.end(), source.name) == required.end();
    // Both file and text fields go through here, so each row of a repeated field gets the same
    // description and disabled mark.
    auto add = [&](Json field) {
        if (description && !description->empty())
            append_new_member(field, "description", *description);
        if (optional)
            append_new_member(field, "disabled", true);
        fields.push_back(std::move(field));
    };
    // Only multipart bodies can carry files; in a urlencoded body a binary property is written as
    // text. "src" stays empty for the user to choose a file.
    if (multipart && is_file_field(property)) {
        add(Json {{"key", source.name}, {"type", "file"}, {"src", ""}});
        return;
    }
    // A member of the whole body's example wins, which keeps the fields consistent with each
    // other; the property's own schema is used only when the example lacks the name.
    const Json* given = member(example, source.name);
    Json value = given ? *given : example_from_schema(context, property, ExampleUse::Request);
    // An object without a style of its own goes as JSON text, as before styles were read.
    bool styled = !value.is_object() || (source.encoding && has_member(*source.encoding, "style"));
    std::vector<NamedValue> pairs = styled ? styled_pairs(field_style(source.encoding), source.name, value)
                                           : std::vector<NamedValue> {{source.name, value_text(value)}};
    // Without an encoding the style is an exploded form, so "tags" with ["x","y"] makes two
    // fields, both with the key "tags".
    for (auto& [key, text] : pairs) {
        Json field = Json::object();
        append_new_member(field, "key", std::move(key));
        append_new_member(field, "value", std::move(text));
        if (multipart)
            append_new_member(field, "type", "text");
        add(std::move(field));
    }
}

Json form_body(OpenApiContext& context, const Json& media, bool multipart)
{
    const Json* schema_member = member(media, "schema");
    const Json& schema = schema_member ? resolved_or_null(context, *schema_member) : null_json();
    const Json* encodings = object_member(media, "encoding");
    std::vector<std::string> required = required_names(schema);
    // Built once for the whole body and shared by the fields, each of which takes its own member
    // from it.
    Json example = media_example(context, media, ExampleUse::Request);
    Json fields = Json::array();
    for (const auto& [name, property] : collect_properties(context, schema)) {
        const Json* encoding = encodings ? object_member(*encodings, name) : nullptr;
        add_form_fields(fields, context, {name, *property, encoding}, multipart, example, required);
    }
    // The mode's name is also the key under which Postman expects the fields, so the same string
    // is used twice below.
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
            // The search covers everything merged so far, so a repeat within one list also
            // replaces the earlier entry.
            auto same = std::find_if(merged.begin(), merged.end(), [&](const Json& known) {
                return same_member(known, parameter, "name") && same_member(known, parameter, "in");
            });
            if (same != merged.end())
                *same = std::move(parameter);
            else
                merged.push_back(std::move(parameter));
        }
    };
    // The path item must come first for the operation to win: with "limit" in the query of both,
    // the operation's version ends up in the path item's position.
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
    // Optional parameters stay visible but switched off. Path variables are never disabled,
    // because the URL has a placeholder that needs their value.
    if (in != "path" && !is_true(member(parameter, "required")))
        append_new_member(row, "disabled", true);
    return row;
}

} // namespace

RequestParameters sort_parameters(OpenApiContext& context, const std::vector<Json>& parameters)
{
    RequestParameters sorted;
    std::vector<NamedValue> cookies;
    std::size_t cookie_parameters = 0;
    for (const auto& parameter : parameters) {
        const std::string* name_text = text_member(parameter, "name");
        // A parameter without a name goes on with an empty one. One whose "in" is missing or
        // matches no branch below adds no row.
        std::string name = name_text ? *name_text : std::string();
        Json value = parameter_value(context, parameter);
        const std::string* in_text = text_member(parameter, "in");
        std::string_view in = in_text ? std::string_view(*in_text) : std::string_view();
        ParameterStyle style = parameter_style(parameter, in);
        if (in == "cookie") {
            ++cookie_parameters;
            for (auto& pair : styled_pairs(style, name, value))
                cookies.push_back(std::move(pair));
        } else if (in == "query") {
            // One parameter can make several rows: "ids" with [1,2] gives ids=1 and ids=2 when
            // exploded, and each row repeats the description and disabled mark.
            for (auto& [key, text] : styled_pairs(style, name, value))
                sorted.query.push_back(parameter_row(parameter, in, std::move(key), std::move(text)));
        } else if (in == "path") {
            // The text is made in its own statement because the next one moves `name` away, and
            // the order in which call arguments are evaluated is not fixed.
            std::string text = styled_text(style, name, value);
            sorted.path_variables.push_back(parameter_row(parameter, in, std::move(name), std::move(text)));
        } else if (in == "header" && !is_dropped_header(name)) {
            std::string text = styled_text(style, name, value);
            sorted.headers.push_back(parameter_row(parameter, in, std::move(name), std::move(text)));
        }
    }
    if (!cookies.empty()) {
        // The note counts cookie parameters, not pairs: one exploded array of three values adds
        // three pairs but counts once.
        context.add_note({.kind = NoteKind::CookieParameters, .count = cookie_parameters});
        sorted.headers.push_back(Json {{"key", "Cookie"}, {"value", cookie_header(cookies)}});
    }
    return sorted;
}

Json request_url(std::string_view base, std::string_view path_template, const RequestParameters& parameters)
{
    std::string query;
    for (const auto& entry : parameters.query) {
        // Testing for the member's presence is enough, since parameter_row writes "disabled" only
        // as true. With a=1 and b=2 enabled and c disabled, the address ends in "?a=1&b=2", while
        // the "query" member lists all three.
        if (has_member(entry, "disabled"))
            continue;
        if (!query.empty())
            query += '&';
        query += entry.at("key").get_ref<const std::string&>() + "=" + entry.at("value").get_ref<const std::string&>();
    }
    std::string raw = std::string(base) + postman_path(path_template);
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

static bool is_json_media(std::string_view lower)
{
    // "+json" may stand anywhere, so "application/problem+json; charset=utf-8" counts as JSON,
    // while the wildcard must match exactly.
    return lower.starts_with("application/json") || lower.find("+json") != std::string_view::npos || lower == "*/*";
}

BodyText body_text(std::string_view lower, const Json& example)
{
    if (is_json_media(lower))
        return {pretty_json(example), "json"};
    // Outside JSON only a string can serve as the text; an object, array or number leaves the body
    // empty.
    std::string text = example.is_string() ? example.get<std::string>() : std::string();
    // XML is tested before HTML, so "application/xhtml+xml", which contains both words, is shown
    // as XML.
    if (lower.find("xml") != std::string_view::npos)
        return {std::move(text), "xml"};
    if (lower.find("html") != std::string_view::npos)
        return {std::move(text), "html"};
    return {std::move(text), "text"};
}

BodyText media_body_text(OpenApiContext& context, std::string_view lower, const Json& media, ExampleUse use)
{
    // JSON is printed by media_example_pretty directly, so the JSON branch of body_text is not
    // reached from here.
    if (is_json_media(lower))
        return {media_example_pretty(context, media, use), "json"};
    return body_text(lower, media_example(context, media, use));
}

std::optional<RequestBody> request_body(OpenApiContext& context, const Json& body_value)
{
    const Json* body = resolve_reference(context, body_value);
    const Json* content = body ? object_member(*body, "content") : nullptr;
    auto choice = content ? pick_media_type(*content) : std::nullopt;
    // An unresolved reference, a missing "content" and a content map without a usable media type
    // all end here, and the request then has no body at all.
    if (!choice)
        return std::nullopt;
    std::string lower = ascii_lower(*choice->name);
    // No content type is returned for forms, so no header row is made: a multipart header needs
    // the boundary, which is known only when the request is sent.
    if (is_form_media(lower))
        return RequestBody {form_body(context, *choice->media, lower.starts_with("multipart/form-data")), std::nullopt};
    BodyText text = media_body_text(context, lower, *choice->media, ExampleUse::Request);
    Json raw {{"mode", "raw"}, {"raw", std::move(text.text)}, {"options", {{"raw", {{"language", text.language}}}}}};
    // The media type keeps the document's spelling for the header; the lower-case copy serves only
    // for the comparisons.
    return RequestBody {std::move(raw), *choice->name};
}

} // namespace lk::openapi
