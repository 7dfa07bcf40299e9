/*
 * Turns one operation into one Postman request item. The request is assembled first, from the
 * merged parameters, the body, the URL and the authorization. Then the response map is walked, and
 * each key that yields a status code becomes a saved example holding its own copy of that request.
 * The request therefore has to be complete before the responses are read, and it is moved into the
 * item only after the last copy is made. The context is passed down through these steps to resolve
 * references and keep the example budget.
 */
#include "importers/openapi/operation_item.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "importers/openapi/content_pickers.h"
#include "importers/openapi/json_access.h"
#include "importers/openapi/operation_request.h"
#include "importers/openapi/schema_examples.h"
#include "importers/openapi/security_auth.h"
#include "support/ascii_text.h"
#include "support/reason_phrase.h"
#include "support/utf8.h"

namespace lk::openapi {

namespace {

constexpr std::size_t max_example_name = 80;

std::string item_name(const OperationSource& source)
{
    if (const std::string* summary = text_member(source.operation, "summary"))
        if (std::string name = trimmed(*summary); !name.empty())
            return name;
    if (const std::string* id = text_member(source.operation, "operationId"))
        return *id;
    return ascii_upper(source.method) + " " + std::string(source.path);
}

// Accepts a whole number up to 65535 with an optional leading '+', or a range such as "4XX", which
// becomes 400. Other keys, "default" among them, give no code, and operation_to_item makes no
// example for them.
std::optional<int> status_code(std::string_view key)
{
    std::string_view digits = key.starts_with('+') ? key.substr(1) : key;
    unsigned value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The number must use up the whole text: for "2XX" from_chars stops after the 2, so that value
    // is refused here and the range test below gets its turn.
    if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size() && value <= 65535)
        return static_cast<int>(value);
    if (key.size() == 3 && key[0] >= '0' && key[0] <= '9' && (key[1] == 'x' || key[1] == 'X') &&
        (key[2] == 'x' || key[2] == 'X'))
        return (key[0] - '0') * 100;
    return std::nullopt;
}

// The first `count` characters (bytes that are not UTF-8 count one each).
std::string first_characters(std::string_view text, std::size_t count)
{
    std::size_t end = 0;
    for (std::size_t taken = 0; taken < count && end < text.size(); ++taken) {
        std::size_t length = utf8_sequence(text, end);
        // Moving by whole sequences keeps the cut from splitting a character, and moving at least
        // one byte guarantees that the loop ends.
        end += length == 0 ? 1 : length;
    }
    return std::string(text.substr(0, end));
}

std::string example_name(const Json& response, int code)
{
    const std::string* description = text_member(response, "description");
    std::string text = description ? trimmed(*description) : std::string();
    // The line is a view into `text`, which must stay unchanged until the return has copied from
    // it. Without a newline, find gives npos and substr takes the whole text.
    std::string_view line = std::string_view(text).substr(0, text.find('\n'));
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    if (!line.empty())
        return first_characters(line, max_example_name);
    return std::to_string(code) + " " + std::string(reason_phrase(static_cast<std::uint32_t>(code)));
}

// The finished request as a saved example repeats it. Its body counts against the
// import's example budget; past it, the copy goes without its body.
Json original_request(OpenApiContext& context, const Json& request)
{
    auto body = request.find("body");
    if (body == request.end())
        return request;
    auto raw = body->find("raw");
    std::size_t bytes = raw != body->end() && raw->is_string() ? raw->get_ref<const std::string&>().size()
                                                               : body->size();
    // Charged for each saved example, so an operation with five documented responses charges the
    // same body five times.
    if (context.examples().charge_copy(bytes))
        return request;
    Json copy = request;
    copy.erase("body");
    return copy;
}

Json saved_example(OpenApiContext& context, const Json& response_value, int code, const Json& request)
{
    const Json& response = resolved_or_null(context, response_value);
    // These defaults stand when the response has no content or no media type can be picked: the
    // example is still made, with an empty text body and no Content-Type header.
    BodyText body {"", "text"};
    Json headers = Json::array();
    const Json* content = object_member(response, "content");
    if (auto choice = content ? pick_media_type(*content) : std::nullopt) {
        const std::string& media_type = *choice->name;
        body = media_body_text(context, ascii_lower(media_type), *choice->media, ExampleUse::Response);
        headers.push_back(Json {{"key", "Content-Type"}, {"value", media_type}});
    }
    Json example = Json::object();
    append_new_member(example, "name", example_name(response, code));
    append_new_member(example, "originalRequest", original_request(context, request));
    append_new_member(example, "status", std::string(reason_phrase(static_cast<std::uint32_t>(code))));
    append_new_member(example, "code", code);
    append_new_member(example, "header", std::move(headers));
    append_new_member(example, "body", std::move(body.text));
    append_new_member(example, "_postman_previewlanguage", std::move(body.language));
    return example;
}

// The operation's own authorization, when it differs from the document's.
std::optional<Json> operation_auth(OpenApiContext& context, const OperationSource& source)
{
    const Json* security = member(source.operation, "security");
    // Returning nothing leaves "auth" out of the request, and Postman then applies the
    // authorization inherited from the folder or collection.
    if (!security || (source.document_security && *source.document_security == *security))
        return std::nullopt;
    // The operation differs from the document here, so a requirement that converts to nothing is
    // written as an explicit "noauth"; leaving it out would bring the inherited authorization
    // back.
    return security_to_auth(context, *security).value_or(Json {{"type", "noauth"}});
}

Json request_object(OpenApiContext& context, const OperationSource& source, bool& has_body)
{
    RequestParameters parameters = sort_parameters(
        context, merged_parameters(context, source.path_item, source.operation));
    std::optional<RequestBody> body;
    if (const Json* body_member = member(source.operation, "requestBody"))
        body = request_body(context, *body_member);
    // Only raw bodies carry a content type. sort_parameters has already dropped any Content-Type
    // parameter, so this row does not double one from the document.
    if (body && body->content_type)
        parameters.headers.push_back(Json {{"key", "Content-Type"}, {"value", *body->content_type}});
    has_body = body.has_value();
    Json request = Json::object();
    append_new_member(request, "method", ascii_upper(source.method));
    append_new_member(request, "header", std::move(parameters.headers));
    if (body)
        append_new_member(request, "body", std::move(body->body));
    // Only the headers were moved out of `parameters` above; the query rows and path variables
    // that the URL needs are still in place.
    append_new_member(request, "url", request_url(source.base, source.path, parameters));
    if (auto auth = operation_auth(context, source))
        append_new_member(request, "auth", std::move(*auth));
    if (const std::string* description = text_member(source.operation, "description"))
        if (std::string text = trimmed(*description); !text.empty())
            append_new_member(request, "description", std::move(text));
    return request;
}

} // namespace

Json operation_to_item(OpenApiContext& context, const OperationSource& source)
{
    bool has_body = false;
    Json request = request_object(context, source, has_body);
    Json examples = Json::array();
    if (const Json* responses = object_member(source.operation, "responses"))
        for (const auto& [key, response] : responses->get_ref<const Json::object_t&>())
            if (auto code = status_code(key))
                examples.push_back(saved_example(context, response, *code, request));
    Json item = Json::object();
    append_new_member(item, "name", item_name(source));
    append_new_member(item, "request", std::move(request));
    if (!examples.empty())
        append_new_member(item, "response", std::move(examples));
    // Postman leaves the body out of GET and HEAD requests unless this setting is on. The
    // comparison relies on the method being in lower case.
    if (has_body && (source.method == "get" || source.method == "head"))
        append_new_member(item, "protocolProfileBehavior", Json {{"disableBodyPruning", true}});
    return item;
}

} // namespace lk::openapi
