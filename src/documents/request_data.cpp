#include "documents/request_data.h"

#include "documents/document_writer.h"

namespace lk::documents {

RequestData default_request_data() { return RequestData {}; }

Body default_body() { return Body {}; }

std::optional<RequestProtocol> match_protocol_name(std::string_view name)
{
    if (name == "http")
        return RequestProtocol::Http;
    if (name == "websocket")
        return RequestProtocol::Websocket;
    return std::nullopt;
}

std::string_view protocol_name(RequestProtocol protocol)
{
    return protocol == RequestProtocol::Websocket ? "websocket" : "http";
}

namespace {

void write_key_value(const KeyValue& row, std::string& out)
{
    ObjectWriter object(out);
    object.text("key", row.key);
    object.text("value", row.value);
    object.boolean("enabled", row.enabled);
    if (!row.description.empty())
        object.text("description", row.description);
}

void write_form_field(const FormField& field, std::string& out)
{
    ObjectWriter object(out);
    object.text("key", field.key);
    object.text("value", field.value);
    object.text("kind", field.kind);
    append_list(object.key("files"), field.files,
                [](const std::string& path, std::string& to) { append_json_string(to, path); });
    object.boolean("enabled", field.enabled);
    if (!field.content_type.empty())
        object.text("contentType", field.content_type);
    if (!field.description.empty())
        object.text("description", field.description);
}

void write_body(const Body& body, std::string& out)
{
    ObjectWriter object(out);
    object.text("mode", body.mode);
    object.text("raw", body.raw);
    object.text("language", body.language);
    append_list(object.key("urlencoded"), body.urlencoded, write_key_value);
    append_list(object.key("formdata"), body.formdata, write_form_field);
    object.optional_text("file", body.file);
    object.text("graphqlQuery", body.graphql_query);
    object.text("graphqlVariables", body.graphql_variables);
}

void write_settings(const RequestSettings& settings, std::string& out)
{
    ObjectWriter object(out);
    object.optional_boolean("followRedirects", settings.follow_redirects);
    object.optional_boolean("strictSsl", settings.strict_ssl);
    object.optional_boolean("disableBodyPruning", settings.disable_body_pruning);
    object.optional_boolean("disableCookies", settings.disable_cookies);
}

void write_message(const SavedMessage& message, std::string& out)
{
    ObjectWriter object(out);
    object.text("name", message.name);
    object.text("body", message.body);
    object.text("format", message.format);
}

} // namespace

void serialize_request_data(const RequestData& request, std::string& out)
{
    ObjectWriter object(out);
    object.text("method", request.method);
    object.text("url", request.url);
    append_list(object.key("params"), request.params, write_key_value);
    append_list(object.key("pathVariables"), request.path_variables, write_key_value);
    append_list(object.key("headers"), request.headers, write_key_value);
    write_body(request.body, object.key("body"));
    serialize_auth(request.auth, object.key("auth"));
    object.text("description", request.description);
    serialize_scripts(request.scripts, object.key("scripts"));
    write_settings(request.settings, object.key("settings"));
    object.key("examples") += std::to_string(request.examples);
    if (request.protocol == RequestProtocol::Websocket)
        object.text("protocol", protocol_name(request.protocol));
    if (!request.messages.empty())
        append_list(object.key("messages"), request.messages, write_message);
}

std::string serialize_request_data(const RequestData& request)
{
    std::string out;
    serialize_request_data(request, out);
    return out;
}

} // namespace lk::documents
