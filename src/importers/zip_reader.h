#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

struct zip;

namespace lk::importers {

// The ZIP reader's text of a failure.
struct ZipError {
    std::string text;
};

// A ZIP archive held in memory, read entry by entry. The bytes must outlive it.
// Not thread-safe.
class ZipReader {
public:
    // The reader's text when the bytes are no archive it can open.
    static Result<ZipReader, ZipError> open(std::string_view bytes);

    std::uint64_t entry_count() const;
    // The name as stored, undecoded; none when the entry cannot be opened.
    Result<std::string, ZipError> raw_name(std::uint64_t index) const;
    Result<std::uint64_t, ZipError> declared_size(std::uint64_t index) const;
    // The whole entry, decompressed, its CRC-32 and declared size checked; at most `limit` bytes.
    Result<std::string, ZipError> read(std::uint64_t index, std::uint64_t limit) const;

private:
    struct Discard {
        void operator()(zip* archive) const;
    };
    explicit ZipReader(zip* archive) : m_archive(archive) { }

    std::unique_ptr<zip, Discard> m_archive;
};

// The stored name as text: itself when it is UTF-8, else read as code page 437.
std::string decode_entry_name(std::string_view raw);

} // namespace lk::importers
