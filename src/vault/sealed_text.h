#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace lk::vault {

using VaultKey = std::array<std::uint8_t, 32>;

// Where the key of a sealed text is kept.
enum class KeySource { Keyring, File };

// A text sealed at rest: "lk-sealed:1:<source>:" and the Base64 of the nonce and
// the ciphertext (XChaCha20-Poly1305, the prefix as associated data).
Result<std::string> seal_text(std::string_view plain, const VaultKey& key, KeySource source);

// The source a sealed text names; none for a text that is not sealed.
std::optional<KeySource> sealed_source(std::string_view stored);

// The plain text again; an error for a text that is not sealed, damaged or sealed with another key.
Result<std::string> open_text(std::string_view stored, const VaultKey& key);

VaultKey random_key();

} // namespace lk::vault
