#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/json.h"
#include "support/json_record.h"
#include "support/utf8.h"

namespace lk::backup {

// What the database copy of an archive holds, counted on the cleaned copy.
struct Counts {
    std::int64_t collections = 0;
    std::int64_t requests = 0;
    std::int64_t environments = 0;
    std::int64_t history = 0;
    std::int64_t cookies = 0;

    bool operator==(const Counts&) const = default;
};

// The entry "backup.json".
struct Manifest {
    std::string app;
    std::string version;
    std::int64_t schema = 0;
    std::int64_t created_at = 0;
    bool vault = false;
    Counts counts;
};

// The entry "vault.json": the vault text sealed with a password.
struct Sealed {
    std::string kdf;
    std::uint32_t rounds = 0;
    std::string salt; // base64
    std::string cipher;
    std::string nonce; // base64
    std::string data; // base64 of ciphertext + tag
};

// The answer about one archive.
struct BackupInfo {
    std::string path;
    std::uint64_t size = 0;
    Manifest manifest;
};

Json manifest_json(const Manifest& manifest);
Json sealed_json(const Sealed& sealed);
Json backup_info_json(const BackupInfo& info);

// Entry texts: pretty-printed with two-space indentation, no trailing newline.
std::string pretty_json(const Json& value);

// Readers of the entries: every listed key required with its type, other keys
// skipped; none for anything unreadable.
std::optional<Manifest> read_manifest(std::string_view text);
std::optional<Sealed> read_sealed(std::string_view text);

} // namespace lk::backup

namespace lk {

LK_JSON_CODEC(backup::Counts);
LK_JSON_CODEC(backup::Manifest);
LK_JSON_CODEC(backup::Sealed);
LK_JSON_CODEC(backup::BackupInfo);

} // namespace lk
