#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backup_records.h"
#include "support/result.h"

namespace lk::backup {

using Bytes = std::vector<std::uint8_t>;
using VaultKey = std::array<std::uint8_t, 32>;

inline constexpr std::uint32_t vault_rounds = 600000;
inline constexpr std::uint32_t max_vault_rounds = 10000000;
inline constexpr std::size_t gcm_tag_size = 16;
inline constexpr std::size_t gcm_nonce_size = 12;
// The associated data of every sealed vault; it never changes between versions.
inline constexpr std::string_view vault_label = "larkspire-backup-vault";
static_assert(vault_label.size() == 22);

// PBKDF2 (RFC 8018) over HMAC-SHA-256; none when the library refuses.
std::optional<Bytes> pbkdf2_sha256(
    std::string_view password, std::string_view salt, std::uint32_t rounds, std::size_t length);
// AES-256-GCM: the ciphertext followed by the 16-byte tag.
std::optional<Bytes> aes_256_gcm_seal(
    const VaultKey& key, std::string_view nonce, std::string_view aad, std::string_view plaintext);
// None on a failed tag; the partial plaintext is wiped before it is dropped.
std::optional<Bytes> aes_256_gcm_open(
    const VaultKey& key, std::string_view nonce, std::string_view aad, std::string_view data);

// The vault's ciphertext-with-tag opened under the program's fixed label.
std::optional<Bytes> open_vault_data(const VaultKey& key, std::string_view nonce, std::string_view data);

std::optional<VaultKey> derive_vault_key(std::string_view password, std::string_view salt, std::uint32_t rounds);

// Seals the vault text with the password (used as given, blanks included);
// fails with "Cannot seal the vault".
Result<Sealed> seal_vault(std::string_view vault_text, std::string_view password);
// The vault text, or none for a wrong password or a vault this build cannot open.
std::optional<std::string> open_sealed_vault(const Sealed& sealed, std::string_view password);

} // namespace lk::backup
