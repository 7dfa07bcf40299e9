#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lk::testing {

// Writes ZIP archives byte by byte, so tests can make the ones no tidy writer
// would: repeated or unsafe names, wrong CRCs, sizes that lie.
class ZipBuilder {
public:
    struct Entry {
        std::string name; // stored as given (raw bytes)
        std::string data; // uncompressed
        bool deflate = false;
        std::optional<std::uint32_t> crc; // the right one when absent
        std::optional<std::uint64_t> declared_size; // the true one when absent
    };

    ZipBuilder& add(Entry entry);
    ZipBuilder& add(std::string name, std::string data) { return add(Entry {std::move(name), std::move(data)}); }
    std::string bytes() const;

private:
    std::vector<Entry> m_entries;
};

} // namespace lk::testing
