/*
 * Turns a parsed Charles JSON session into HAR entries, one for each transaction with a method, an
 * http or https scheme and a host. charles_to_entries walks the transactions, rebuilds the URL
 * from its parts, then builds request and response through the same header, content type and body
 * helpers. Fields are reached through pointers that may be null, so a missing or mistyped field
 * leads to a default or a skip instead of an exception. Both sides of a transaction add to one
 * count of unreadable bodies, and such a transaction is still kept.
 */
#include "importers/captures/charles_reader.h"

#include "importers/captures/body_decoding.h"
#include "support/ascii_text.h"
#include "support/base64.h"

namespace lk::importers::captures {

namespace {

// Null for a null or non-object input, so lookups can be nested without a check at each level. The
// result points into the document and must not outlive it.
const Json* member(const Json* object, std::string_view key)
{
    if (!object || !object->is_object())
        return nullptr;
    auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
}

const std::string* string_of(const Json* value)
{
    return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

// An unsigned integer, or a decimal text with an optional "+".
std::optional<std::uint64_t> decimal_number(const Json* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number_unsigned())
        return value->get<std::uint64_t>();
    // A non-negative value stored as a signed integer still counts; a negative one gives none.
    if (value->is_number_integer())
        return value->get<std::int64_t>() < 0 ? std::nullopt : std::optional(value->get<std::uint64_t>());
    const std::string* text = string_of(value);
    if (!text)
        return std::nullopt;
    std::string_view digits = *text;
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    if (digits.empty())
        return std::nullopt;
    std::uint64_t number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, because unsigned arithmetic would wrap silently:
        // 18446744073709551615 passes, while 18446744073709551616 gives none.
        if (number > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        number = number * 10 + digit;
    }
    return number;
}

// Empty when the port is missing, unusable or the scheme's default: https with 443 adds nothing,
// http with 443 adds ":443". "port" is consulted only when "actualPort" is absent, not when its
// value is unusable.
std::string port_part(const Json& transaction, const std::string& scheme)
{
    const Json* source = member(&transaction, "actualPort");
    if (!source)
        source = member(&transaction, "port");
    auto port = decimal_number(source);
    if (!port || *port == 0 || *port > 65535 || (*port == 443 && scheme == "https") ||
        (*port == 80 && scheme == "http"))
        return {};
    return ":" + std::to_string(*port);
}

std::string transaction_url(const Json& transaction, const std::string& scheme, const std::string& host)
{
    std::string url = scheme + "://";
    // A host with a colon is taken as an IPv6 literal, which needs brackets in a URL: "::1"
    // becomes "[::1]".
    url += host.find(':') != std::string::npos && !host.starts_with('[') ? "[" + host + "]" : host;
    url += port_part(transaction, scheme);
    const std::string* path_value = string_of(member(&transaction, "path"));
    const std::string path = path_value ? *path_value : std::string();
    // A missing path also ends up as "/".
    if (!path.starts_with('/'))
        url += '/';
    url += path;
    if (const std::string* query = string_of(member(&transaction, "query"))) {
        std::string_view rest = *query;
        while (rest.starts_with('?'))
            rest.remove_prefix(1);
        // A query already in the path wins over the separate member. Path "/a" with query "?x=1"
        // gives "/a?x=1"; path "/a?y=2" stays as it is.
        if (!rest.empty() && path.find('?') == std::string::npos)
            url += "?" + std::string(rest);
    }
    return url;
}

// Without a text value the scheme is taken as http. Any other text, such as "wss", gives none,
// which makes charles_to_entries skip the transaction.
std::optional<std::string> transaction_scheme(const Json& transaction)
{
    const Json* source = member(&transaction, "scheme");
    if (!source)
        source = member(&transaction, "protocol");
    const std::string* text = string_of(source);
    std::string scheme = text ? *text : "http";
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    return scheme;
}

Json request_json(const Json* request, const std::string& method, std::string url, std::uint64_t& unreadable)
{
    // A missing request is read as JSON null, from which the helpers get no headers, an empty type
    // and no body. The conditional yields a temporary, kept alive by the reference.
    const Json& message = request ? *request : Json();
    auto pairs = charles_header_pairs(message);
    auto type = charles_content_type(message, pairs);
    Json out {{"method", method}, {"url", std::move(url)}, {"headers", har_header_list(pairs)}};
    if (auto body = charles_body_text(message, type, unreadable))
        out["postData"] = Json {{"mimeType", type}, {"text", std::move(*body)}};
    return out;
}

// The status comes from "status", else "statusCode", and from the header's first line when that
// gives no usable number: "HTTP/1.1 404 Not Found" then yields 404. With no code at all the result
// is JSON null, meaning no response.
Json response_json(const Json* response, std::uint64_t& unreadable)
{
    std::optional<StatusLine> first_line;
    if (const std::string* line = string_of(member(member(response, "header"), "firstLine")))
        first_line = read_status_line(*line);
    const Json* status_member = member(response, "status");
    if (!status_member)
        status_member = member(response, "statusCode");
    std::optional<std::uint16_t> code;
    // The bound must come before the narrowing cast, which would turn 65736 into 200.
    if (auto status = decimal_number(status_member); status && *status <= 65535)
        code = static_cast<std::uint16_t>(*status);
    else if (first_line)
        code = first_line->status;
    if (!code)
        return nullptr;
    // A code can only have come from a member of the response, so the pointer is not null here.
    const Json& message = *response;
    auto pairs = charles_header_pairs(message);
    auto type = charles_content_type(message, pairs);
    auto body = charles_body_text(message, type, unreadable);
    const std::string* status_text = string_of(member(response, "statusText"));
    // A "statusText" that is present wins even when empty; the first line's reason only fills in
    // for a missing one.
    std::string reason = status_text ? *status_text : first_line ? first_line->reason : std::string();
    return har_response_json(
        *code, std::move(reason), type, body ? std::move(*body) : std::string(), har_header_list(pairs));
}

} // namespace

// Reads the list under "header" first and the message's own "headers" only when that is absent. An
// element without a text name is dropped; one without a text value stays with an empty value.
HeaderLines charles_header_pairs(const Json& message)
{
    const Json* list = member(member(&message, "header"), "headers");
    if (!list)
        list = member(&message, "headers");
    HeaderLines pairs;
    if (!list || !list->is_array())
        return pairs;
    for (const auto& element : *list) {
        const Json* name = member(&element, "name");
        if (!name)
            name = member(&element, "key");
        const std::string* name_text = string_of(name);
        if (!name_text)
            continue;
        const std::string* value = string_of(member(&element, "value"));
        pairs.push_back(HeaderLine {*name_text, value ? *value : std::string()});
    }
    return pairs;
}

// The first Content-Type header decides, even with an empty value; "mimeType" is used only when
// there is no such header.
std::string charles_content_type(const Json& message, const HeaderLines& pairs)
{
    for (const auto& pair : pairs)
        if (iequals_ascii(pair.name, "content-type"))
            return pair.value;
    const std::string* mime = string_of(member(&message, "mimeType"));
    return mime ? *mime : std::string();
}

// Plain text is preferred: a string body, then its "text" member, and only then the Base64 in
// "encoded" or "base64". A body with none of these gives none without being counted.
std::optional<std::string> charles_body_text(
    const Json& message, const std::string& content_type, std::uint64_t& unreadable)
{
    const Json* body = member(&message, "body");
    if (!body)
        return std::nullopt;
    if (const std::string* text = string_of(body))
        return *text;
    if (!body->is_object())
        return std::nullopt;
    if (const std::string* text = string_of(member(body, "text")))
        return *text;
    const Json* source = member(body, "encoded");
    if (!source)
        source = member(body, "base64");
    const std::string* encoded = string_of(source);
    if (!encoded)
        return std::nullopt;
    auto bytes = base64_decode(*encoded);
    auto text = bytes ? body_as_text(std::move(*bytes), content_type) : std::nullopt;
    if (!text)
        ++unreadable;
    return text;
}

CaptureEntries charles_to_entries(const Json& document)
{
    CaptureEntries out;
    // The session may be a bare array or an object holding "transactions"; anything else gives an
    // empty result with nothing counted as skipped.
    const Json* transactions = document.is_array() ? &document : member(&document, "transactions");
    if (!transactions || !transactions->is_array())
        return out;
    for (const auto& transaction : *transactions) {
        const std::string* method = string_of(member(&transaction, "method"));
        auto scheme = transaction.is_object() ? transaction_scheme(transaction) : std::nullopt;
        const std::string* host = string_of(member(&transaction, "host"));
        // CONNECT only opens a tunnel and names no resource to request. An element that is not an
        // object has no method and so is counted here too.
        if (!method || method->empty() || iequals_ascii(*method, "CONNECT") || !scheme || !host || host->empty()) {
            ++out.skipped;
            continue;
        }
        Json entry {{"request",
            request_json(member(&transaction, "request"), *method, transaction_url(transaction, *scheme, *host),
                out.unreadable_bodies)}};
        // JSON null means no usable status was found; the entry then carries only its request.
        if (Json response = response_json(member(&transaction, "response"), out.unreadable_bodies); !response.is_null())
            entry["response"] = std::move(response);
        out.entries.push_back(std::move(entry));
    }
    return out;
}

} // namespace lk::importers::captures
