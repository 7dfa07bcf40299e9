#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/auth.h"
#include "support/json.h"
#include "support/json_record.h"
#include "support/result.h"

namespace lk::documents {

// One row of params, path variables, headers or url-encoded fields.
struct KeyValue {
    std::string key;
    std::string value;
    bool enabled = true;
    std::string description;

    bool operator==(const KeyValue&) const = default;
};

// One field of a multipart body: kind "text" sends `value`, "file" sends each of `files`.
struct FormField {
    std::string key;
    std::string value;
    std::string kind = "text";
    std::vector<std::string> files;
    bool enabled = true;
    std::string content_type;
    std::string description;

    bool operator==(const FormField&) const = default;
};

// Every body kind is kept whatever the mode; `mode` only selects which is sent.
struct Body {
    std::string mode = "none";
    std::string raw;
    std::string language = "json";
    std::vector<KeyValue> urlencoded;
    std::vector<FormField> formdata;
    std::optional<std::string> file;
    std::string graphql_query;
    std::string graphql_variables;

    bool operator==(const Body&) const = default;
};

// Per-request overrides of the page's settings; none means the page's own applies.
struct RequestSettings {
    std::optional<bool> follow_redirects;
    std::optional<bool> strict_ssl;
    std::optional<bool> disable_body_pruning;
    std::optional<bool> disable_cookies;

    bool operator==(const RequestSettings&) const = default;
};

enum class RequestProtocol { Http, Websocket };

// A message saved with a WebSocket request; `format` tells how `body` is sent.
struct SavedMessage {
    std::string name;
    std::string body;
    std::string format;

    bool operator==(const SavedMessage&) const = default;
};

// The stored request document (items.data of requests, history.request).
struct RequestData {
    std::string method = "GET";
    std::string url;
    std::vector<KeyValue> params;
    std::vector<KeyValue> path_variables;
    std::vector<KeyValue> headers;
    Body body;
    Auth auth;
    std::string description;
    Scripts scripts;
    RequestSettings settings;
    std::uint32_t examples = 0;
    RequestProtocol protocol = RequestProtocol::Http;
    std::vector<SavedMessage> messages;

    bool operator==(const RequestData&) const = default;
};

RequestData default_request_data();
Body default_body();

// The compact document text; the same document always gives the same text.
std::string write_request_data(const RequestData& request);
void write_request_data(const RequestData& request, std::string& out);

// The stored text of a request document ("<message> at line L column C" on failure).
Result<RequestData, JsonError> parse_request_data(std::string_view text);

// The same record from an already parsed value (a command's argument).
Result<RequestData, ValueError> read_request_data(const Json& value);

} // namespace lk::documents

namespace lk {

LK_JSON_CODEC(documents::KeyValue);
LK_JSON_CODEC(documents::FormField);
LK_JSON_CODEC(documents::Body);
LK_JSON_CODEC(documents::RequestSettings);
LK_JSON_CODEC(documents::RequestProtocol);
LK_JSON_CODEC(documents::SavedMessage);
LK_JSON_CODEC(documents::RequestData);

} // namespace lk
