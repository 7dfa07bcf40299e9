/*
 * Turns the body of one exported request into the body object of a Postman request.
 * body_to_postman first reads the body through the member names of the exporting tool into
 * BodyParts, then picks one builder by the normalised content type. The builders therefore need
 * the export kind just for template and key-value syntax. BodyParts holds bare pointers, so the
 * request's Json must stay alive and unchanged until the builder has returned. Files that have to
 * be attached again by hand are recorded as notes in the shared ConversionState.
 */
#include "importers/client_exports/request_body.h"

#include "importers/client_exports/key_values.h"
#include "importers/client_exports/templates.h"
#include "importers/har/content_language.h"
#include "postman/json_texts.h"
#include "support/ascii_text.h"
#include "support/utf8.h"

namespace lk::importers::client_exports {

namespace {

// What a body holds, read by the export's member names.
struct BodyParts {
    const std::string* content_type = nullptr;
    const std::string* text = nullptr;
    const Json* params = nullptr;
    const std::string* file_name = nullptr;
};

// Hoppscotch keeps text and form entries under the same "body" member, so at most one of text and
// params is set for it. The other exports have separate members and can fill both, which is why
// the builders choose between them.
BodyParts body_parts(ExportKind kind, const Json& body)
{
    BodyParts parts;
    parts.file_name = string_member(body, "fileName");
    if (is_hoppscotch(kind)) {
        parts.content_type = string_member(body, "contentType");
        parts.text = string_member(body, "body");
        if (const Json* list = member(body, "body"); list && list->is_array())
            parts.params = list;
    } else {
        parts.content_type = string_member(body, "mimeType");
        parts.text = string_member(body, "text");
        if (const Json* list = member(body, "params"); list && list->is_array())
            parts.params = list;
    }
    return parts;
}

bool is_non_empty(const std::string* text) { return text && !text->empty(); }

// One sign is enough: a "file" type or kind, a non-empty file name, or an array as the value.
bool is_file_param(const Json& param)
{
    const auto* type = string_member(param, "type");
    const auto* kind = string_member(param, "kind");
    const Json* value = member(param, "value");
    return (type && *type == "file") || is_non_empty(string_member(param, "fileName")) || (kind && *kind == "file") ||
        (value && value->is_array());
}

Json form_data(ConversionState& state, const BodyParts& parts, std::string_view name)
{
    Json entries = Json::array();
    if (parts.params)
        for (const auto& param : *parts.params) {
            Json entry = key_value_entry(state.kind, param);
            if (is_file_param(param)) {
                const auto* file_name = string_member(param, "fileName");
                entry["type"] = "file";
                // The export carries the file's name at best, so src is empty when even that is
                // absent, as for an entry known as a file just by its array value.
                entry["src"] = file_name ? *file_name : std::string();
                add_conversion_note(state, name, NoteKind::FileAttachment);
            } else {
                entry["type"] = "text";
            }
            if (const Json* content_type = member(param, "contentType"))
                entry["contentType"] = *content_type;
            entries.push_back(std::move(entry));
        }
    return Json {{"mode", "formdata"}, {"formdata", std::move(entries)}};
}

Json urlencoded(ExportKind kind, const BodyParts& parts)
{
    Json entries = Json::array();
    // A filled list wins over the text. An empty list falls through to the text, so a body that
    // has "a=1&b=2" beside an empty params array still keeps its pairs.
    if (parts.params && !parts.params->empty()) {
        for (const auto& param : *parts.params)
            entries.push_back(key_value_entry(kind, param));
    } else {
        for (auto& pair : urlencoded_pairs(kind, parts.text ? *parts.text : std::string()))
            entries.push_back(std::move(pair));
    }
    return Json {{"mode", "urlencoded"}, {"urlencoded", std::move(entries)}};
}

// Accepts both a JSON envelope and bare GraphQL. The text {"query":"{ me }","variables":{"id":1}}
// gives the query "{ me }" and the variables as JSON text, while "{ me }" alone does not parse and
// becomes the query whole.
Json graphql(ExportKind kind, const BodyParts& parts)
{
    const std::string text = parts.text ? *parts.text : std::string();
    std::string query = text;
    std::string variables;
    if (auto parsed = parse_json(text); parsed.ok()) {
        const Json& value = parsed.value();
        if (const auto* own_query = string_member(value, "query"))
            query = *own_query;
        if (const Json* own_variables = member(value, "variables"))
            variables = postman::json_text(own_variables);
    }
    return Json {{"mode", "graphql"},
        {"graphql", Json {{"query", rewrite_template(kind, query)}, {"variables", rewrite_template(kind, variables)}}}};
}

std::optional<Json> raw(ExportKind kind, const BodyParts& parts)
{
    // An empty text still makes a body if a content type was chosen. Both alternatives require
    // parts.text to be non-null, which the dereference below relies on.
    bool made = is_non_empty(parts.text) || (parts.text && is_non_empty(parts.content_type));
    if (!made)
        return std::nullopt;
    const std::string content_type = parts.content_type ? *parts.content_type : std::string();
    return Json {{"mode", "raw"}, {"raw", rewrite_template(kind, *parts.text)},
        {"options", Json {{"raw", Json {{"language", har::language_of_content_type(content_type)}}}}}};
}

} // namespace

// Without a ";" find gives npos and substr takes the whole text. For example "Text/HTML;
// charset=utf-8" becomes "text/html".
std::string content_type_key(std::string_view content_type)
{
    return ascii_lower(trim_unicode_space(content_type.substr(0, content_type.find(';'))));
}

ConvertedBody body_to_postman(ConversionState& state, const Json& request, std::string_view name)
{
    const Json* body = member(request, "body");
    if (!body)
        return {};
    const BodyParts parts = body_parts(state.kind, *body);
    // Hoppscotch's "None" has no content type; what text it still holds is not sent.
    if (is_hoppscotch(state.kind) && !is_non_empty(parts.content_type))
        return {};
    ConvertedBody out;
    // Kept with its parameters and letter case, because the caller may write it out as the
    // Content-Type header; only the key is normalised.
    out.content_type = parts.content_type ? *parts.content_type : std::string();
    const auto key = content_type_key(out.content_type);
    if (key == "multipart/form-data") {
        out.body = form_data(state, parts, name);
    } else if (key == "application/x-www-form-urlencoded") {
        out.body = urlencoded(state.kind, parts);
    } else if (key == "application/graphql") {
        out.body = graphql(state.kind, parts);
    } else if ((key == "binary" || key == "application/octet-stream") &&
        !(is_non_empty(parts.text) && !is_non_empty(parts.file_name))) {
        // Text without a file name goes to raw instead, so octet-stream content typed into the
        // editor is kept. With neither text nor file name the body is a file with an empty src.
        add_conversion_note(state, name, NoteKind::FileAttachment);
        out.body = Json {
            {"mode", "file"}, {"file", Json {{"src", parts.file_name ? *parts.file_name : std::string()}}}};
    } else {
        out.body = raw(state.kind, parts);
    }
    return out;
}

} // namespace lk::importers::client_exports
