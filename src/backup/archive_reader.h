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
// The largest vault text a backup seals; creation refuses a larger one.
inline constexpr std::size_t vault_text_limit = 12 << 20;
// Its sealed form: the base64 of the text with its tag, and the other keys.
inline constexpr std::size_t vault_read_limit = (vault_text_limit + 16 + 2) / 3 * 4 + 4096;

// A backup archive open for reading. Not thread-safe.
class BackupArchive {
public:
    // Io with the system's text when the file cannot be opened; "not a backup"
    // when it cannot be read as a ZIP archive.
    static Result<BackupArchive> open(const std::filesystem::path& path, Lang lang);

    bool has_entry(std::string_view name) const;
    // The whole entry, which must be UTF-8; "not a backup" on any fault, and
    // for an entry that declares or holds more than `limit` bytes (checked
    // before anything is inflated).
    Result<std::string> read_text(std::string_view name, std::size_t limit) const;
    // Streams the whole entry into the file, which is truncated first; an
    // entry that inflates to more than it declares is damaged.
    VoidResult extract_to(std::string_view name, const std::filesystem::path& target) const;

private:
    struct Discard {
        void operator()(zip* archive) const;
    };

    BackupArchive(zip* archive, Lang lang) : m_archive(archive), m_lang(lang) { }

    std::unique_ptr<zip, Discard> m_archive;
    Lang m_lang;
};

} // namespace lk::backup
