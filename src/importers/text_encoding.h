#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lk::importers {

// The text of a file that starts with a UTF-16 byte-order mark (little or big
// endian), as UTF-8 without the mark; unpaired surrogates and an odd last byte
// become U+FFFD. None when the bytes have no such mark.
std::optional<std::string> utf16_text(std::string_view bytes);

// The bytes without a leading UTF-8 byte-order mark.
std::string_view without_utf8_bom(std::string_view bytes);

} // namespace lk::importers
