#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace lk {

// Standard alphabet with padding (RFC 4648).
std::string base64_encode(std::string_view bytes);
std::string base64_encode(const std::vector<std::uint8_t>& bytes);
// Strict: padding required, no whitespace, no stray bits; none on any fault.
std::optional<std::string> base64_decode(std::string_view text);

// Why a text is not base64: the offending symbol and its offset, the length, a
// last symbol with stray bits, or the padding.
struct Base64Fault {
    std::string description;
};
// The same strict decoding, saying what is wrong.
Result<std::string, Base64Fault> base64_decode_checked(std::string_view text);

} // namespace lk
