#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "importers/captures/raw_message.h"

namespace lk::importers::captures {

inline constexpr std::size_t max_decoded_body = 8'388'608;

// The body with its transfer and content codings undone, as text. An empty body
// gives none; every other body given up adds one to `unreadable`.
std::optional<std::string> decode_capture_body(const RawHttpMessage& message, std::uint64_t& unreadable);

// The bytes as text by the content type's charset; none for binary bytes.
std::optional<std::string> body_as_text(std::string bytes, std::string_view content_type);

// Undoes chunked transfer coding; none for a malformed body.
std::optional<std::string> dechunk(std::string_view body);

} // namespace lk::importers::captures
