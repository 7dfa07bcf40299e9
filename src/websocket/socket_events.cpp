/*
 * Builds the timestamped events of a connection and converts them to and from JSON. One flat
 * struct serves every event type: the builders fill the members their type needs, and the field
 * tables further down choose which members appear under each type tag. Reading and writing share
 * those tables, so a new member needs both a table entry and a builder that sets it. Long payloads
 * are shortened while the event is built, so the full data is never held in it.
 */
#include "websocket/socket_events.h"

#include <array>

#include "support/clock.h"

namespace lk::websocket {

namespace {

SocketEvent event(SocketEvent::Type type)
{
    SocketEvent out;
    out.type = type;
    out.at = now_unix_ms();
    return out;
}

// In UTF-8 the bytes after a character's first have the form 10xxxxxx. For "é", C3 A9, the mask
// turns A9 into 80, a continuation, and C3 into C0, a first byte.
bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

// Looks at the first byte left out and steps back while it continues a character. "aé" is 61 C3
// A9; with limit 2 the cut moves from A9 back to C3 and leaves "a". The result points into the
// given text and is valid only as long as that is.
std::string_view cut_on_character(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    // The check for 0 ends the walk when there are only continuation bytes, and the result is then
    // empty.
    while (end > 0 && continuation_byte(text[end]))
        --end;
    return text.substr(0, end);
}

// The limit counts input bytes, so the text can be twice as long: one byte 3F gives "3f".
std::string hex_head(std::string_view bytes, std::size_t limit)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        // Where char is signed, a byte from 80 up would otherwise be negative and index before the
        // digits.
        auto byte = static_cast<unsigned char>(bytes[i]);
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

SocketEvent connected_event(std::int64_t ms, int status, HeaderList headers, std::string_view protocol)
{
    SocketEvent out = event(SocketEvent::Type::Connected);
    out.ms = ms;
    out.status = status;
    out.headers = std::move(headers);
    out.protocol = std::string(protocol);
    return out;
}

// The size is that of the whole payload, so a reader can tell how much is missing from a cut one.
// Binary data fills only the hex head and text only the text; the other stays empty and is left
// out of the JSON.
SocketEvent message_event(bool out_going, bool binary, std::string_view payload)
{
    SocketEvent out = event(SocketEvent::Type::Message);
    out.out = out_going;
    out.binary = binary;
    out.size = payload.size();
    if (binary) {
        out.head = hex_head(payload, binary_head_bytes);
        out.cut = payload.size() > binary_head_bytes;
    } else {
        std::string_view shown = cut_on_character(payload, shown_text_bytes);
        out.text = std::string(shown);
        // Compared by what is shown, since stepping back to a character's start can leave fewer
        // bytes than the limit.
        out.cut = shown.size() < payload.size();
    }
    return out;
}

SocketEvent error_event(std::string_view message)
{
    SocketEvent out = event(SocketEvent::Type::Error);
    out.message = std::string(message);
    return out;
}

// Has the same type tag as a plain error; the status and headers are what set it apart in the
// JSON.
SocketEvent handshake_error_event(std::string_view message, int status, HeaderList headers)
{
    SocketEvent out = error_event(message);
    out.status = status;
    out.headers = std::move(headers);
    return out;
}

// The code is empty when there was no close frame to take it from, as after a failed opening.
SocketEvent closed_event(std::optional<std::uint16_t> code, std::string_view reason, bool by_server)
{
    SocketEvent out = event(SocketEvent::Type::Closed);
    out.code = code;
    out.reason = std::string(reason);
    out.by_server = by_server;
    return out;
}

} // namespace lk::websocket

namespace lk {

namespace {

using websocket::SocketEvent;
using Type = SocketEvent::Type;

// These names are the tag values in the JSON for both directions, so renaming one also changes
// what can be read back.
constexpr std::array event_types {
    std::pair<std::string_view, Type> {"connected", Type::Connected},
    std::pair<std::string_view, Type> {"message", Type::Message},
    std::pair<std::string_view, Type> {"error", Type::Error},
    std::pair<std::string_view, Type> {"closed", Type::Closed},
};

constexpr std::array connected_fields {
    json_field<&SocketEvent::at>("at"),
    json_field<&SocketEvent::ms>("ms"),
    json_field<&SocketEvent::status>("status"),
    json_field<&SocketEvent::headers>("headers"),
    json_field<&SocketEvent::protocol>("protocol"),
};

// An empty message has neither head nor text in the JSON; its size of 0 and the binary flag still
// describe it.
constexpr std::array message_fields {
    json_field<&SocketEvent::at>("at"),
    json_field<&SocketEvent::out>("out"),
    json_field<&SocketEvent::binary>("binary"),
    json_field<&SocketEvent::size>("size"),
    json_field<&SocketEvent::head>("head", JsonOmit::WhenEmpty),
    json_field<&SocketEvent::text>("text", JsonOmit::WhenEmpty),
    json_field<&SocketEvent::cut>("cut"),
};

// The status and headers are left out when empty, so an error without an HTTP answer carries just
// its time and message.
constexpr std::array error_fields {
    json_field<&SocketEvent::at>("at"),
    json_field<&SocketEvent::message>("message"),
    json_field<&SocketEvent::status>("status", JsonOmit::WhenEmpty),
    json_field<&SocketEvent::headers>("headers", JsonOmit::WhenEmpty),
};

// Here one JSON name differs from its member: by_server is written as "byServer".
constexpr std::array closed_fields {
    json_field<&SocketEvent::at>("at"),
    json_field<&SocketEvent::code>("code"),
    json_field<&SocketEvent::reason>("reason"),
    json_field<&SocketEvent::by_server>("byServer"),
};

constexpr std::string_view expected = "internally tagged enum SocketEvent";

// Called once the tag is known. The event starts with its type set, and the table for that type
// fills in the rest, so the type need not be among the fields.
Result<SocketEvent, JsonError> read_type_fields(JsonSource& members, Type type)
{
    SocketEvent event {.type = type};
    switch (type) {
    case Type::Connected: return read_json_record(members, expected, connected_fields, {}, std::move(event));
    case Type::Message: return read_json_record(members, expected, message_fields, {}, std::move(event));
    case Type::Error: return read_json_record(members, expected, error_fields, {}, std::move(event));
    case Type::Closed: return read_json_record(members, expected, closed_fields, {}, std::move(event));
    }
    return event;
}

} // namespace

Result<SocketEvent, JsonError> JsonCodec<SocketEvent>::read(JsonSource& source)
{
    return read_json_tagged<SocketEvent>(source, expected, "type", event_types, read_type_fields);
}

void JsonCodec<SocketEvent>::write(JsonSink& sink, const SocketEvent& event)
{
    // The tag and the members share one object, as in {"type":"closed","at":...}. The switch must
    // choose the same table per type as the reading side, or written events could not be read
    // back.
    write_json_tagged(sink, "type", event.type, event_types, [&event](JsonSink& members) {
        switch (event.type) {
        case Type::Connected: write_json_members(members, event, connected_fields); break;
        case Type::Message: write_json_members(members, event, message_fields); break;
        case Type::Error: write_json_members(members, event, error_fields); break;
        case Type::Closed: write_json_members(members, event, closed_fields); break;
        }
    });
}

} // namespace lk
