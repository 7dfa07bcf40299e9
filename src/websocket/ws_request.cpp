/*
 * Maps the JSON of the WebSocket commands to records and back. A connect request is a flat record
 * driven by one field table. An outgoing message is tagged by its kind: the kind becomes the
 * binary flag, and the flag then picks the field table for the remaining members, in reading as in
 * writing.
 */
#include "websocket/ws_request.h"

#include <array>

namespace lk {

namespace {

using websocket::WsOutgoing;
using websocket::WsRequest;

// Only the id and the address must be present; a missing optional member leaves the default of the
// struct, such as verify_tls being true.
constexpr std::array ws_request_fields {
    json_field<&WsRequest::conn_id>("connId", JsonPresence::Required, JsonNull::IsAbsent),
    json_field<&WsRequest::url>("url", JsonPresence::Required, JsonNull::IsAbsent),
    json_field<&WsRequest::headers>("headers", JsonPresence::Optional, JsonNull::IsAbsent),
    json_field<&WsRequest::protocols>("protocols", JsonPresence::Optional, JsonNull::IsAbsent),
    json_field<&WsRequest::verify_tls>("verifyTls", JsonPresence::Optional, JsonNull::IsAbsent),
    json_field<&WsRequest::timeout_ms>("timeoutMs", JsonPresence::Optional, JsonNull::IsAbsent),
};

// The message's kind: binary or not.
constexpr std::array outgoing_kinds {
    std::pair<std::string_view, bool> {"text", false},
    std::pair<std::string_view, bool> {"binary", true},
};

constexpr std::array text_fields {
    json_field<&WsOutgoing::text>("text", JsonPresence::Required, JsonNull::IsAbsent),
};

// The base64 text lands in the same member as plain text and is not decoded here, so whoever reads
// text must look at the binary flag first.
constexpr std::array binary_fields {
    json_field<&WsOutgoing::text>("base64", JsonPresence::Required, JsonNull::IsAbsent),
};

constexpr std::string_view outgoing_name = "enum WsOutgoing";

Result<WsOutgoing, JsonError> read_outgoing_fields(JsonSource& members, bool binary)
{
    // The flag is set before the members are read, because the record reader fills in only the
    // text.
    WsOutgoing message {.binary = binary};
    if (binary)
        return read_json_record(members, outgoing_name, binary_fields, {}, std::move(message));
    return read_json_record(members, outgoing_name, text_fields, {}, std::move(message));
}

} // namespace

LK_JSON_RECORD_CODEC(WsRequest, "struct WsRequest", ws_request_fields)

Result<WsOutgoing, JsonError> JsonCodec<WsOutgoing>::read(JsonSource& source)
{
    return read_json_tagged<WsOutgoing>(source, outgoing_name, "kind", outgoing_kinds, read_outgoing_fields);
}

void JsonCodec<WsOutgoing>::write(JsonSink& sink, const WsOutgoing& message)
{
    write_json_tagged(sink, "kind", message.binary, outgoing_kinds, [&message](JsonSink& members) {
        // Both tables must keep the same length and element type, or this conditional has no
        // common type and does not compile.
        write_json_members(members, message, message.binary ? binary_fields : text_fields);
    });
}

} // namespace lk
