#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lk::importers::captures {

// The entries of an opened ZIP archive, as a session reader needs them.
class CaptureArchive {
public:
    virtual ~CaptureArchive() = default;
    virtual std::uint64_t entry_count() const = 0;
    // The name as text (UTF-8, or code page 437 decoded); none when the entry cannot be opened.
    virtual std::optional<std::string> entry_name(std::uint64_t index) const = 0;
    virtual std::optional<std::uint64_t> declared_size(std::uint64_t index) const = 0;
    // The whole entry decompressed, none past `limit` bytes or on a damaged entry.
    virtual std::optional<std::string> read(std::uint64_t index, std::uint64_t limit) const = 0;
};

} // namespace lk::importers::captures
