#pragma once

#include <cstddef>
#include <cstdint>

namespace lk {

// Fills the buffer from the system's cryptographic random source.
// NOTE: aborts when the kernel has no random source, which Linux always has.
void fill_random(std::uint8_t* buffer, std::size_t size);

} // namespace lk
