#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/json.h"

namespace lk::websocket {

// Text messages are shown up to this many bytes, cut on a character boundary.
inline constexpr std::size_t shown_text_bytes = 512 * 1024;
// Binary messages are shown by the hex of their first bytes.
inline constexpr std::size_t binary_head_bytes = 32;

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The events of one connection as the page receives them, each a JSON object
// tagged by "type"; `at` in Unix ms.
Json connected_event(std::int64_t ms, int status, const HeaderList& headers, std::string_view protocol);
Json message_event(bool out, bool binary, std::string_view payload);
Json error_event(std::string_view message);
Json handshake_error_event(std::string_view message, int status, const HeaderList& headers);
Json closed_event(std::optional<std::uint16_t> code, std::string_view reason, bool by_server);

// The longest prefix of at most `limit` bytes that ends on a UTF-8 character boundary.
std::string_view cut_on_character(std::string_view text, std::size_t limit);
std::string hex_head(std::string_view bytes, std::size_t limit);

} // namespace lk::websocket
