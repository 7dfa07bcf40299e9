#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "support/message.h"
#include "support/result.h"

struct zip;

namespace lk::backup {

// The JSON entries are read up to this many bytes.
inline constexpr std::size_t manifest_read_limit = 1 << 20;
// A vault of the largest text SQLite stores (1e9 bytes) still fits: its base64 and the keys.
inline constexpr std::size_t vault_read_limit = 1'333'400'000;

// A backup archive open for reading. Not thread-safe.
class BackupArchive {
public:
    // Io with the system's text when the file cannot be opened; "not a backup"
    // when it cannot be read as a ZIP archive.
    static Result<BackupArchive> open(const std::filesystem::path& path, Lang lang);

    bool has_entry(std::string_view name) const;
    // At most `limit` bytes of the entry, which must be UTF-8; "not a backup" on any fault.
    Result<std::string> read_text(std::string_view name, std::size_t limit) const;
    // Streams the whole entry into the file, which is truncated first.
    VoidResult extract_to(std::string_view name, const std::filesystem::path& target) const;

private:
    struct Discard {
        void operator()(zip* archive) const;
    };

    BackupArchive(zip* archive, Lang lang) : m_archive(archive), m_lang(lang) {}

    std::unique_ptr<zip, Discard> m_archive;
    Lang m_lang;
};

} // namespace lk::backup
