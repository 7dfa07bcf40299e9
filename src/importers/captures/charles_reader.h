#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "importers/captures/capture_entries.h"
#include "importers/captures/raw_message.h"
#include "support/json.h"

namespace lk::importers::captures {

// Every usable HTTP transaction of a Charles JSON session as a HAR entry.
CaptureEntries charles_to_entries(const Json& document);

HeaderLines charles_header_pairs(const Json& message);
std::string charles_content_type(const Json& message, const HeaderLines& pairs);
// The body as text; a Base64 body that does not decode to text adds one to `unreadable`.
std::optional<std::string> charles_body_text(
    const Json& message, const std::string& content_type, std::uint64_t& unreadable);

} // namespace lk::importers::captures
