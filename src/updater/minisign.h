#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "support/result.h"

namespace lk::updater {

// A failure text of the updater (English only).
struct UpdateError {
    std::string message;
};

template <typename T>
using UpdateResult = Result<T, UpdateError>;

// An Ed25519 public key of minisign with its key id.
struct MinisignKey {
    std::array<std::uint8_t, 8> key_id {};
    std::array<std::uint8_t, 32> public_key {};
};

// The configured key: standard base64 of a minisign public-key file (an
// untrusted comment line, then the key line).
UpdateResult<MinisignKey> read_public_key(std::string_view base64_key_file);

// Checks a minisign signature file (legacy or pre-hashed) over the data: the
// key id, the signature, and the global signature over the trusted comment.
// Answers the trusted comment, which the signature vouches for.
UpdateResult<std::string> verify_minisign(
    const MinisignKey& key, std::span<const std::uint8_t> data, std::string_view signature_file);

// The same check over a file, read in chunks (a legacy signature needs the
// whole file in memory). A file larger than `limit` bytes is refused.
UpdateResult<std::string> verify_minisign_file(
    const MinisignKey& key, const std::filesystem::path& file, std::string_view signature_file, std::uint64_t limit);

// The value of the "version:" field of a trusted comment (fields are separated
// by tabs or spaces); none when there is not exactly one.
std::optional<std::string> signed_version(std::string_view trusted_comment);

} // namespace lk::updater
