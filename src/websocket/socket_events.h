#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/json_record.h"

namespace lk::websocket {

// Text messages are shown up to this many bytes, cut on a character boundary.
inline constexpr std::size_t shown_text_bytes = 512 * 1024;
// Binary messages are shown by the hex of their first bytes.
inline constexpr std::size_t binary_head_bytes = 32;

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One event of a connection as the page receives it; each type has members of its own.
struct SocketEvent {
    enum class Type { Connected, Message, Error, Closed };
    Type type = Type::Error;
    std::int64_t at = 0; // Unix ms
    // connected; status and headers also for a handshake's error
    std::int64_t ms = 0;
    std::optional<int> status;
    std::optional<HeaderList> headers;
    std::string protocol;
    // message: text, or the hex of the first bytes of a binary one
    bool out = false;
    bool binary = false;
    std::uint64_t size = 0;
    std::optional<std::string> head;
    std::optional<std::string> text;
    bool cut = false;
    // error
    std::string message;
    // closed
    std::optional<std::uint16_t> code;
    std::string reason;
    bool by_server = false;
};

// The events, stamped with the time now.
SocketEvent connected_event(std::int64_t ms, int status, HeaderList headers, std::string_view protocol);
SocketEvent message_event(bool out, bool binary, std::string_view payload);
SocketEvent error_event(std::string_view message);
SocketEvent handshake_error_event(std::string_view message, int status, HeaderList headers);
SocketEvent closed_event(std::optional<std::uint16_t> code, std::string_view reason, bool by_server);

// The longest prefix of at most `limit` bytes that ends on a UTF-8 character boundary.
std::string_view cut_on_character(std::string_view text, std::size_t limit);
std::string hex_head(std::string_view bytes, std::size_t limit);

} // namespace lk::websocket

namespace lk {

// Tagged by "type": {type "connected", at, ms, status, headers, protocol},
// {type "message", at, out, binary, size, text | head, cut}, {type "error", at, message,
// status?, headers?}, {type "closed", at, code, reason, byServer}; headers as [name, value].
LK_JSON_CODEC(websocket::SocketEvent);

} // namespace lk
