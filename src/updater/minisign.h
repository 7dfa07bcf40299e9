#pragma once

#include <array>
#include <cstdint>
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
UpdateResult<void> verify_minisign(
    const MinisignKey& key, std::span<const std::uint8_t> data, std::string_view signature_file);

} // namespace lk::updater
