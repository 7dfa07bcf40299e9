#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lk::importers::captures {

enum class Compression { Gzip, Zlib, RawDeflate };

// The whole stream decoded (every gzip member), or none on an error, a truncated
// stream or more than `limit` bytes of output.
std::optional<std::string> inflate_bounded(std::string_view input, Compression kind, std::size_t limit);

} // namespace lk::importers::captures
