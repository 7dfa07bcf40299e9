#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lk {

// Standard alphabet with padding (RFC 4648).
std::string base64_encode(std::string_view bytes);
std::string base64_encode(const std::vector<std::uint8_t>& bytes);
// Strict: padding required, no whitespace, no stray bits; none on any fault.
std::optional<std::string> base64_decode(std::string_view text);

} // namespace lk
