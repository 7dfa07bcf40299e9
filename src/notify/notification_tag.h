#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lk::notify {

// SipHash-1-3 with both keys 0.
std::uint64_t siphash13(std::string_view bytes);

// The tag that identifies a notification by its id: SipHash-1-3 of the id's
// bytes followed by 0xFF, as 16 lower-case hexadecimal digits. Equal ids give
// equal tags, and a notification replaces the shown one with its tag.
std::string notification_tag(std::string_view id);

} // namespace lk::notify
