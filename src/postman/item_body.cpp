/*
 * Builds the body of a request document from Postman's body object, whose mode says which of its
 * members holds the content. The entry point settles the mode, starts from the default body and
 * hands it to a reader that fills the fields of that one mode. An unsupported mode or a body
 * marked as disabled is reported as a warning at the request's place. File references are added to
 * a counter that belongs to the caller, so counts from earlier requests are kept.
 */
#include "postman/item_parts.h"

#include <string>

#include "postman/conversion_messages.h"
#include "postman/json_texts.h"
#include "support/ascii_text.h"

namespace lk::postman {

using documents::Body;
using documents::FormField;
using documents::KeyValue;
using documents::RequestData;

namespace {

// Only the JSON boolean true counts: the text "true" or the number 1 reads as false, so such a
// "disabled" leaves the body or field on.
bool is_true(const Json* value) { return value && value->is_boolean() && value->get<bool>(); }

// A text as is, null or absent as empty, any other value pretty-printed.
std::string text_or_pretty(const Json* value)
{
    if (!value || value->is_null())
        return "";
    if (value->is_string())
        return value->get<std::string>();
    // `pretty_json` gives none when a text inside is not UTF-8; the result is then an empty text
    // instead of a failure.
    return pretty_json(*value).value_or("");
}

// The language option wins when it is one of the five known names. Otherwise the first enabled
// Content-Type header decides, and without one the language is "text".
std::string raw_language(const Json& body, const std::vector<KeyValue>& headers)
{
    auto language = text_member(member(member(&body, "options"), "raw"), "language");
    if (language &&
        (*language == "javascript" || *language == "json" || *language == "text" || *language == "html" ||
            *language == "xml"))
        return *language;
    for (const auto& header : headers) {
        if (!header.enabled || !iequals_ascii(header.key, "content-type"))
            continue;
        std::string type = ascii_lower(header.value);
        // The names are searched inside the whole header value, so "application/vnd.api+json"
        // gives "json". Their order settles a value that holds two of them:
        // "application/xhtml+xml" contains "xml" and "html" and gives "xml", which is tried first.
        for (const char* name : {"json", "xml", "html", "javascript"}) {
            if (type.find(name) != std::string::npos)
                return name;
        }
        // The first enabled Content-Type ends the search even when no name matches, as with
        // "text/plain"; later ones are not looked at.
        return "text";
    }
    return "text";
}

// "src" may be one path or a list of paths. Null, an empty text and any other kind give no files,
// and list elements that are not texts are skipped.
std::vector<std::string> field_files(const Json* source)
{
    std::vector<std::string> files;
    if (source && source->is_string()) {
        if (!source->get_ref<const std::string&>().empty())
            files.push_back(source->get<std::string>());
    } else if (source && source->is_array()) {
        for (const auto& file : *source) {
            if (file.is_string())
                files.push_back(file.get<std::string>());
        }
    }
    return files;
}

std::vector<FormField> form_fields(const Json* fields, std::uint64_t& file_references)
{
    std::vector<FormField> result;
    if (!fields || !fields->is_array())
        return result;
    for (const auto& field : *fields) {
        if (!field.is_object())
            continue;
        // A missing or non-text "type" gives an empty optional, which never equals "file", so the
        // field becomes a text field.
        bool file = text_member(&field, "type") == "file";
        FormField converted {
            .key = json_text(member(&field, "key")),
            .value = file ? "" : json_text(member(&field, "value")),
            .kind = file ? "file" : "text",
            .files = field_files(member(&field, "src")),
            .enabled = !is_true(member(&field, "disabled")),
            .content_type = json_text(member(&field, "contentType")),
            .description = description_from_postman(member(&field, "description")),
        };
        // Counts fields, not paths: a file field with three paths adds 1, and one without a path
        // adds nothing.
        if (file && !converted.files.empty())
            ++file_references;
        result.push_back(std::move(converted));
    }
    return result;
}

// The body of one mode; false for a mode the program does not have.
bool read_mode(
    Body& result, const std::string& mode, const Json& body, const RequestData& request, std::uint64_t& file_references)
{
    if (mode == "raw") {
        result.mode = "raw";
        result.raw = text_or_pretty(member(&body, "raw"));
        result.language = raw_language(body, request.headers);
    } else if (mode == "urlencoded") {
        result.mode = "urlencoded";
        result.urlencoded = key_values_from_postman(member(&body, "urlencoded"));
    } else if (mode == "formdata") {
        result.mode = "formdata";
        result.formdata = form_fields(member(&body, "formdata"), file_references);
    } else if (mode == "file") {
        result.mode = "file";
        result.file = text_member(member(&body, "file"), "src");
        if (result.file)
            ++file_references;
    } else if (mode == "graphql") {
        // This may be null. The lookups below accept that, so the query and the variables end up
        // empty.
        const Json* graphql = member(&body, "graphql");
        result.mode = "graphql";
        result.graphql_query = text_member(graphql, "query").value_or("");
        result.graphql_variables = text_or_pretty(member(graphql, "variables"));
    } else if (mode != "none") {
        return false;
    }
    return true;
}

} // namespace

void read_request_body(
    ConversionNotes& notes, RequestData& request, const Json* body, const Place& place, std::uint64_t& file_references)
{
    if (!body || !body->is_object())
        return;
    std::string mode = text_member(body, "mode").value_or("");
    // Without a usable mode, a "raw" member decides: {"raw": "x"} is read as a raw body, {} as no
    // body.
    if (mode.empty())
        mode = member(body, "raw") ? "raw" : "none";
    Body result = documents::default_body();
    if (!read_mode(result, mode, *body, request, file_references)) {
        // Starts again from the default body, so the request gets a defined body beside the
        // warning that names the mode.
        result = documents::default_body();
        notes.add_warning(
            place, fill_placeholders(messages::body_mode_unsupported.in(notes.language()), {{"mode", mode}}));
    }
    // Runs after the content was read, so a disabled body keeps its text, rows or file and just
    // its mode becomes "none". A body that already has that mode gets no warning.
    if (is_true(member(body, "disabled")) && result.mode != "none") {
        result.mode = "none";
        notes.add_warning(place, std::string(messages::body_turned_off.in(notes.language())));
    }
    request.body = std::move(result);
}

} // namespace lk::postman
