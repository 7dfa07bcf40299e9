#include <array>

#include "documents/request_data.h"

namespace lk::documents {

namespace {

constexpr std::array key_value_fields {
    json_field<&KeyValue::key>("key"),
    json_field<&KeyValue::value>("value"),
    json_field<&KeyValue::enabled>("enabled"),
    json_field<&KeyValue::description>("description"),
};

constexpr std::array form_field_fields {
    json_field<&FormField::key>("key"),
    json_field<&FormField::value>("value"),
    json_field<&FormField::kind>("kind"),
    json_field<&FormField::files>("files"),
    json_field<&FormField::enabled>("enabled"),
    json_field<&FormField::content_type>("contentType"),
    json_field<&FormField::description>("description"),
};

constexpr std::array body_fields {
    json_field<&Body::mode>("mode"),
    json_field<&Body::raw>("raw"),
    json_field<&Body::language>("language"),
    json_field<&Body::urlencoded>("urlencoded"),
    json_field<&Body::formdata>("formdata"),
    json_field<&Body::file>("file"),
    json_field<&Body::graphql_query>("graphqlQuery"),
    json_field<&Body::graphql_variables>("graphqlVariables"),
};

constexpr std::array settings_fields {
    json_field<&RequestSettings::follow_redirects>("followRedirects"),
    json_field<&RequestSettings::strict_ssl>("strictSsl"),
    json_field<&RequestSettings::disable_body_pruning>("disableBodyPruning"),
    json_field<&RequestSettings::disable_cookies>("disableCookies"),
};

constexpr std::array protocol_variants {
    std::pair<std::string_view, RequestProtocol> {"http", RequestProtocol::Http},
    std::pair<std::string_view, RequestProtocol> {"websocket", RequestProtocol::Websocket},
};

constexpr std::array message_fields {
    json_field<&SavedMessage::name>("name"),
    json_field<&SavedMessage::body>("body"),
    json_field<&SavedMessage::format>("format"),
};

constexpr std::array request_fields {
    json_field<&RequestData::method>("method"),
    json_field<&RequestData::url>("url"),
    json_field<&RequestData::params>("params"),
    json_field<&RequestData::path_variables>("pathVariables"),
    json_field<&RequestData::headers>("headers"),
    json_field<&RequestData::body>("body"),
    json_field<&RequestData::auth>("auth"),
    json_field<&RequestData::description>("description"),
    json_field<&RequestData::scripts>("scripts"),
    json_field<&RequestData::settings>("settings"),
    json_field<&RequestData::examples>("examples"),
    json_field<&RequestData::protocol>("protocol"),
    json_field<&RequestData::messages>("messages"),
};

} // namespace

Result<RequestData, JsonError> parse_request_data(std::string_view text) { return read_json_text<RequestData>(text); }

Result<RequestData, ValueError> read_request_data(const Json& value) { return read_json_value<RequestData>(value); }
Result<Body, ValueError> read_body(const Json& value) { return read_json_value<Body>(value); }
Result<std::vector<KeyValue>, ValueError> read_key_values(const Json& value)
{
    return read_json_value<std::vector<KeyValue>>(value);
}
Result<std::vector<FormField>, ValueError> read_form_fields(const Json& value)
{
    return read_json_value<std::vector<FormField>>(value);
}
Result<RequestSettings, ValueError> read_request_settings(const Json& value)
{
    return read_json_value<RequestSettings>(value);
}
Result<RequestProtocol, ValueError> read_protocol(const Json& value) { return read_json_value<RequestProtocol>(value); }
Result<std::vector<SavedMessage>, ValueError> read_saved_messages(const Json& value)
{
    return read_json_value<std::vector<SavedMessage>>(value);
}

} // namespace lk::documents

namespace lk {

using namespace documents;

Result<KeyValue, JsonError> JsonRead<KeyValue>::read(JsonSource& source)
{
    return read_json_record(source, "struct KeyValue", key_value_fields);
}

Result<FormField, JsonError> JsonRead<FormField>::read(JsonSource& source)
{
    return read_json_record(source, "struct FormField", form_field_fields);
}

Result<Body, JsonError> JsonRead<Body>::read(JsonSource& source)
{
    return read_json_record(source, "struct Body", body_fields);
}

Result<RequestSettings, JsonError> JsonRead<RequestSettings>::read(JsonSource& source)
{
    return read_json_record(source, "struct RequestSettings", settings_fields);
}

Result<RequestProtocol, JsonError> JsonRead<RequestProtocol>::read(JsonSource& source)
{
    return read_json_variant(source, protocol_variants);
}

Result<SavedMessage, JsonError> JsonRead<SavedMessage>::read(JsonSource& source)
{
    return read_json_record(source, "struct SavedMessage", message_fields);
}

Result<RequestData, JsonError> JsonRead<RequestData>::read(JsonSource& source)
{
    return read_json_record(source, "struct RequestData", request_fields);
}

} // namespace lk
