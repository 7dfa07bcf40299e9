#pragma once

#include <cstdint>
#include <string_view>

namespace lk {

// The standard reason phrase of an HTTP status; empty for a code not in the table.
std::string_view reason_phrase(std::uint32_t status);

} // namespace lk
