#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"
#include "support/unique_fd.h"

namespace lk::backup {

// Writes a ZIP archive entry by entry: deflate at level 6, every entry in ZIP64
// form (sizes in the ZIP64 extra field, version 4.5 needed), the DOS date and
// time fixed at 1 January 1980 00:00. Entries are streamed; only the central
// directory is kept in memory. Not thread-safe.
class Zip64Writer {
public:
    // Creates the file (0600), truncating one that is there.
    static Result<Zip64Writer> create(const std::filesystem::path& path);

    Zip64Writer(Zip64Writer&& other) noexcept = default;
    Zip64Writer& operator=(Zip64Writer&&) = delete;
    Zip64Writer(const Zip64Writer&) = delete;
    Zip64Writer& operator=(const Zip64Writer&) = delete;

    VoidResult add_bytes(std::string_view name, std::string_view bytes);
    // Streams the file into the entry in chunks of 8 KiB.
    VoidResult add_file(std::string_view name, const std::filesystem::path& source);
    // Writes the central directory and the end records, flushes to the disk and closes.
    VoidResult finish();

private:
    struct CentralEntry {
        std::string name;
        std::uint32_t crc = 0;
        std::uint64_t compressed = 0;
        std::uint64_t uncompressed = 0;
        std::uint64_t offset = 0;
    };
    class EntryStream;

    explicit Zip64Writer(UniqueFd fd) : m_fd(std::move(fd)) { }

    VoidResult write(std::string_view bytes);
    VoidResult write_at(std::uint64_t offset, std::string_view bytes);

    UniqueFd m_fd;
    std::uint64_t m_offset = 0;
    std::vector<CentralEntry> m_entries;
};

} // namespace lk::backup
