#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lk::app {

// The resident memory of this process's children whose name (as the kernel keeps
// it, at most 15 characters) is `name`, summed; nullopt when no child has it.
std::optional<std::uint64_t> children_resident_bytes(std::string_view name);

} // namespace lk::app
