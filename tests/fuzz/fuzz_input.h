/*
 * Views the fuzzer's bytes as text without copying, valid only while they live.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lk::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace lk::fuzz
