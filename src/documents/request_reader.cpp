/*
 * Maps request documents between JSON and the C++ records through constant field tables. Each
 * table pairs JSON member names with struct members, and the codec macros further down take one
 * table per record. parse_request_data starts from text and read_request_data from a Json value
 * that is already parsed; both ask for a RequestData, whose members in turn need the codecs of the
 * smaller records. Changing a quoted name changes the document format, while a C++ member can be
 * renamed freely.
 */
#include <array>

#include "documents/request_data.h"

namespace lk::documents {

namespace {

constexpr std::array key_value_fields {
    json_field<&KeyValue::key>("key"),
    json_field<&KeyValue::value>("value"),
    json_field<&KeyValue::enabled>("enabled"),
    json_field<&KeyValue::description>("description", JsonOmit::WhenEmpty),
};

// The Postman export takes a field's data from "files" when its kind is "file" and from "value"
// for other kinds, so both members are carried whatever the kind.
constexpr std::array form_field_fields {
    json_field<&FormField::key>("key"),
    json_field<&FormField::value>("value"),
    json_field<&FormField::kind>("kind"),
    json_field<&FormField::files>("files"),
    json_field<&FormField::enabled>("enabled"),
    json_field<&FormField::content_type>("contentType", JsonOmit::WhenEmpty),
    json_field<&FormField::description>("description", JsonOmit::WhenEmpty),
};

// The data of every mode sits side by side and "mode" names the one in use; the export's body_json
// writes that one alone.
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

// Reading and writing share this table, so a protocol added here gets the same spelling in both
// directions.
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
    json_field<&RequestData::protocol>("protocol", JsonOmit::WhenEmpty),
    json_field<&RequestData::messages>("messages", JsonOmit::WhenEmpty),
};

} // namespace

Result<RequestData, JsonError> parse_request_data(std::string_view text) { return read_json_text<RequestData>(text); }

Result<RequestData, ValueError> read_request_data(const Json& value) { return read_json_value<RequestData>(value); }

} // namespace lk::documents

namespace lk {

using namespace documents;

// The codecs are defined in lk, outside the records' own namespace; the using directive above
// makes the record names and the field tables visible here.
LK_JSON_RECORD_CODEC(KeyValue, "struct KeyValue", key_value_fields)

LK_JSON_RECORD_CODEC(FormField, "struct FormField", form_field_fields)

LK_JSON_RECORD_CODEC(Body, "struct Body", body_fields)

LK_JSON_RECORD_CODEC(RequestSettings, "struct RequestSettings", settings_fields)

Result<RequestProtocol, JsonError> JsonCodec<RequestProtocol>::read(JsonSource& source)
{
    return read_json_variant(source, protocol_variants);
}
void JsonCodec<RequestProtocol>::write(JsonSink& sink, const RequestProtocol& value)
{
    write_json_variant(sink, value, protocol_variants);
}

LK_JSON_RECORD_CODEC(SavedMessage, "struct SavedMessage", message_fields)

LK_JSON_RECORD_CODEC(RequestData, "struct RequestData", request_fields)

} // namespace lk
