#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/credential_store.h"
#include "support/result.h"
#include "vault/sealed_text.h"

namespace lk::vault {

// The page's vault (kv "vault") at rest: sealed with a key of this computer,
// kept in the credential store, or in a private key file where no keyring
// answers. Readers get the page's document back, whoever wrote it.
// Thread-safe; calls may block on D-Bus: run them off the window's thread.
class VaultSeal {
public:
    VaultSeal(std::shared_ptr<platform::Credentials> credentials, std::filesystem::path key_file);

    struct Sealed {
        std::string text;
        // Why the key file stands in for the keyring; given once per run.
        std::optional<std::string> keyring_missing;
    };
    // The stored form of the page's document. A vault whose stored form (`previous`)
    // was sealed in the keyring is not sealed again while the keyring does not
    // answer: its secrets would be lost.
    Result<Sealed> seal(std::string_view plain, const std::optional<std::string>& previous);
    // The page's document; a text that is not sealed (kept by an older version) comes back as it is.
    Result<std::string> open(std::string_view stored);

    static bool is_sealed(std::string_view stored) { return sealed_source(stored).has_value(); }
    const std::filesystem::path& key_file() const { return m_key_file; }

private:
    Result<VaultKey> keyring_key(bool create);
    Result<VaultKey> file_key(bool create);

    std::shared_ptr<platform::Credentials> m_credentials;
    std::filesystem::path m_key_file;
    std::mutex m_mutex;
    std::optional<VaultKey> m_keyring_key;
    std::optional<VaultKey> m_file_key;
    std::atomic<bool> m_fallback_told {false};
};

} // namespace lk::vault
