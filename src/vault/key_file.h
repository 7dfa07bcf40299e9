#pragma once

#include <filesystem>
#include <optional>

#include "support/result.h"
#include "vault/sealed_text.h"

namespace lk::vault {

// The vault's key in a file of its own (0600), for a computer without a keyring.
// None when the file does not exist; an error when it cannot be read or is not a key.
Result<std::optional<VaultKey>> read_key_file(const std::filesystem::path& path);
// Creates the file with a new key; an existing file is never replaced.
Result<VaultKey> create_key_file(const std::filesystem::path& path);

} // namespace lk::vault
