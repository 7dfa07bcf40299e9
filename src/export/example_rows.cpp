/*
 * Turns stored Postman response objects into flat example rows and writes those rows as JSON.
 * load_request_examples feeds example_from_postman_response from two sources, the responses kept
 * in the request's Postman JSON and then the stored examples, numbering them as one list. The
 * converter accepts odd shapes: a member of an unexpected type gives an empty value, its JSON text
 * or a default instead of an error. Errors come from the database reads. The field table at the
 * end defines the JSON form of a row.
 */
#include "export/example_rows.h"

#include <array>

#include "db/examples_store.h"
#include "db/key_text.h"
#include "db/postman_raw_store.h"
#include "export/json_member.h"
#include "support/ascii_text.h"
#include "support/percent_encoding.h"

namespace lk::exporting {

namespace {

// The text of a JSON value: "" for none or null, a string itself, anything else its JSON.
std::string json_text(const Json* value)
{
    if (!value || value->is_null())
        return {};
    if (value->is_string())
        return value->get<std::string>();
    return write_json(*value);
}

// Text that is empty once trimmed counts as absent, which lets the caller use value_or for a
// default.
std::optional<std::string> json_text_trimmed(const Json* value)
{
    auto text = json_text(value);
    auto trimmed = trim_unicode_space(text);
    if (trimmed.empty())
        return std::nullopt;
    return std::string(trimmed);
}

// Postman headers come either as an array of row objects or as one string with a header per line.
// A value of any other type gives no headers.
std::vector<documents::KeyValue> headers_from_postman(const Json* value)
{
    std::vector<documents::KeyValue> headers;
    if (!value)
        return headers;
    if (value->is_array()) {
        for (const auto& element : *value) {
            documents::KeyValue row;
            row.key = json_text(json_member(element, "key"));
            row.value = json_text(json_member(element, "value"));
            const Json* disabled = json_member(element, "disabled");
            // Only a boolean true disables the row; a missing member or a string "true" leaves it
            // enabled.
            row.enabled = !(disabled && disabled->is_boolean() && disabled->get<bool>());
            const Json* description = json_member(element, "description");
            // A description may be plain text or an object with its text under "content". An
            // object without a string there falls back to the JSON of the whole object.
            const Json* content = description ? json_member(*description, "content") : nullptr;
            row.description = json_text(content && content->is_string() ? content : description);
            headers.push_back(std::move(row));
        }
        return headers;
    }
    if (!value->is_string())
        return headers;
    std::string_view text = value->get_ref<const std::string&>();
    std::size_t start = 0;
    // The last line has no line break after it, so start is set to one past the size to end the
    // loop. The text "A: 1\n//B: 2" gives A with value 1, enabled, and B with value 2, disabled.
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        auto line = trim_unicode_space(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        if (line.empty())
            continue;
        documents::KeyValue row;
        if (line.starts_with("//")) {
            row.enabled = false;
            line = trim_unicode_space(line.substr(2));
        }
        // Only the first colon separates, so "Host: a:80" gives the value "a:80". A line without a
        // colon becomes a key with an empty value.
        auto colon = line.find(':');
        row.key = std::string(trim_unicode_space(line.substr(0, colon)));
        if (colon != std::string_view::npos)
            row.value = std::string(trim_unicode_space(line.substr(colon + 1)));
        headers.push_back(std::move(row));
    }
    return headers;
}

// application/x-www-form-urlencoded as the WHATWG URL Standard serializes it.
void append_form_encoded(std::string& out, std::string_view text)
{
    // The bytes are taken as unsigned so that those of multi-byte characters stay positive. As an
    // example, "a b&c" becomes "a+b%26c".
    for (unsigned char c : text) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
            c == '-' || c == '.' || c == '_';
        if (plain)
            out.push_back(static_cast<char>(c));
        else if (c == ' ')
            out.push_back('+');
        else
            append_percent_escape(out, c);
    }
}

// Gives nothing unless the body mode is "urlencoded" or "raw", and also when the resulting text is
// blank. The rows a=1, a disabled b=2 and c="x y" give "a=1&c=x+y".
std::optional<std::string> request_body_text(const Json* original)
{
    const Json* body = original ? json_member(*original, "body") : nullptr;
    const Json* mode = body ? json_member(*body, "mode") : nullptr;
    if (!mode || !mode->is_string())
        return std::nullopt;
    std::string text;
    if (*mode == "urlencoded") {
        const Json* rows = json_member(*body, "urlencoded");
        if (!rows || !rows->is_array())
            return std::nullopt;
        bool first = true;
        for (const auto& row : *rows) {
            const Json* disabled = json_member(row, "disabled");
            if (disabled && disabled->is_boolean() && disabled->get<bool>())
                continue;
            // The flag is cleared only by an enabled row, so disabled rows at the start do not
            // leave a leading "&".
            if (!first)
                text.push_back('&');
            first = false;
            append_form_encoded(text, json_text(json_member(row, "key")));
            text.push_back('=');
            append_form_encoded(text, json_text(json_member(row, "value")));
        }
    } else if (*mode == "raw") {
        text = json_text(json_member(*body, "raw"));
    } else {
        return std::nullopt;
    }
    if (trim_unicode_space(text).empty())
        return std::nullopt;
    return text;
}

// Tries three sources in turn: the preview language if it is one of the known names, then the
// first Content-Type header, then the body itself. An unknown preview name is not an error but
// moves on to the headers.
std::string detect_language(
    const Json& response, const std::vector<documents::KeyValue>& headers, const std::string& body)
{
    if (const Json* preview = json_member(response, "_postman_previewlanguage"); preview && preview->is_string()) {
        const auto& name = preview->get_ref<const std::string&>();
        for (const char* known : {"json", "xml", "html", "javascript", "text"})
            if (name == known)
                return name;
    }
    for (const auto& header : headers) {
        if (ascii_lower(header.key) != "content-type")
            continue;
        // The names are searched as substrings in this order, so "application/xhtml+xml" gives
        // "xml" because that is tried before "html".
        auto type = ascii_lower(header.value);
        for (const char* known : {"json", "xml", "html", "javascript"})
            if (type.find(known) != std::string::npos)
                return known;
        // Only the first Content-Type header counts; if it names none of these, the body decides.
        break;
    }
    // A body that is a bare number or string parses as JSON too, so only objects and arrays count
    // as "json".
    auto parsed = parse_json(body);
    if (parsed.ok() && (parsed.value().is_object() || parsed.value().is_array()))
        return "json";
    return "text";
}

} // namespace

ExampleRow example_from_postman_response(std::size_t position, const Json& response)
{
    ExampleRow row;
    // The position is 0-based but the name counts from one: position 0 without a name of its own
    // shows as "#1".
    auto fallback_name = "#" + std::to_string(position + 1);
    if (!response.is_object()) {
        row.name = fallback_name;
        row.language = "text";
        return row;
    }
    row.headers = headers_from_postman(json_member(response, "header"));
    const Json* body = json_member(response, "body");
    row.body = json_text(body);
    row.language = detect_language(response, row.headers, row.body);

    const Json* original = json_member(response, "originalRequest");
    if (original && original->is_object()) {
        const Json* method = json_member(*original, "method");
        // A missing method, or one that is not a string, counts as GET.
        auto method_text = db::upper_case_text(method && method->is_string() ? method->get<std::string>() : "GET");
        const Json* url = json_member(*original, "url");
        std::optional<std::string> url_text;
        // The URL is either a plain string or an object whose "raw" holds the text. If both are
        // missing or empty, the request line stays absent, though the request body is still read.
        if (url && url->is_string() && !url->get_ref<const std::string&>().empty())
            url_text = url->get<std::string>();
        else if (const Json* raw = url ? json_member(*url, "raw") : nullptr;
                 raw && raw->is_string() && !raw->get_ref<const std::string&>().empty())
            url_text = raw->get<std::string>();
        if (url_text)
            row.request = method_text + " " + *url_text;
        row.request_body = request_body_text(original);
    }

    row.name = json_text_trimmed(json_member(response, "name")).value_or(fallback_name);
    if (const Json* code = json_member(response, "code"); code && code->is_number_integer()) {
        // Unsigned values are compared as unsigned first, because a very large one read as int64
        // could turn negative or wrap. A code of 70000 does not fit 16 bits and stays absent;
        // 65535 is the largest accepted.
        bool in_range = code->is_number_unsigned()
            ? code->get<std::uint64_t>() < 65536
            : code->get<std::int64_t>() >= 0 && code->get<std::int64_t>() < 65536;
        if (in_range)
            row.code = static_cast<std::uint16_t>(code->get<std::int64_t>());
    }
    row.status = json_text(json_member(response, "status"));
    if (const Json* recorded = json_member(response, "_larkspire_recorded"); recorded && recorded->is_boolean())
        row.recorded = recorded->get<bool>();
    return row;
}

namespace {

// The responses kept in the request's Postman JSON.
Result<std::vector<Json>> kept_responses(db::Connection& connection, std::string_view request_id)
{
    // Missing or unparsable JSON gives an empty list, so the stored examples can still be shown.
    // Elements that are no objects are dropped here, before they are counted or numbered.
    std::vector<Json> kept;
    auto raw = TRY(db::load_postman_raw(connection, db::RawTable::Items, request_id));
    if (!raw)
        return kept;
    auto parsed = parse_json(*raw);
    if (parsed.is_error())
        return kept;
    const Json* responses = json_member(parsed.value(), "response");
    if (responses && responses->is_array())
        for (const auto& response : *responses)
            if (response.is_object())
                kept.push_back(response);
    return kept;
}

} // namespace

Result<std::vector<ExampleRow>> load_request_examples(db::Connection& connection, std::string_view request_id)
{
    std::vector<ExampleRow> rows;
    for (const auto& response : TRY(kept_responses(connection, request_id)))
        rows.push_back(example_from_postman_response(rows.size(), response));
    // rows.size() carries on from the kept responses: after two of those, the first stored example
    // is at position 2 and is named "#3" if it has no name.
    for (auto& stored : TRY(db::load_examples(connection, request_id))) {
        auto row = example_from_postman_response(rows.size(), stored.document);
        row.id = std::move(stored.id);
        rows.push_back(std::move(row));
    }
    return rows;
}

Result<std::size_t> count_request_examples(db::Connection& connection, std::string_view request_id)
{
    // Uses the same filter as the listing, so both agree on which kept responses count.
    auto kept = TRY(kept_responses(connection, request_id)).size();
    return kept + static_cast<std::size_t>(TRY(db::count_examples(connection, request_id)));
}

void write_example_row(const ExampleRow& row, std::string& out) { append_json_text(out, row); }

std::string write_examples(const std::vector<ExampleRow>& rows) { return write_json_text(rows); }

} // namespace lk::exporting

namespace lk {

namespace {

using exporting::ExampleRow;

// The two members marked WhenEmpty are the optional ones; readers of this JSON have to cope
// without them.
constexpr std::array example_row_fields {
    json_field<&ExampleRow::id>("id"),
    json_field<&ExampleRow::name>("name"),
    json_field<&ExampleRow::code>("code"),
    json_field<&ExampleRow::status>("status"),
    json_field<&ExampleRow::headers>("headers"),
    json_field<&ExampleRow::body>("body"),
    json_field<&ExampleRow::language>("language"),
    json_field<&ExampleRow::request>("request"),
    json_field<&ExampleRow::request_body>("requestBody", JsonOmit::WhenEmpty),
    json_field<&ExampleRow::recorded>("recorded", JsonOmit::WhenEmpty),
};

} // namespace

LK_JSON_RECORD_CODEC(ExampleRow, "struct ExampleRow", example_row_fields)

} // namespace lk
