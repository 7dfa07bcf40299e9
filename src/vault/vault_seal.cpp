/*
 * Decides which key seals the vault and keeps each key in memory once it is obtained. Sealing
 * prefers the keyring and turns to the key file when that fails; opening follows the source named
 * in the stored text and never creates a key. The two private key helpers take no lock themselves
 * and rely on their caller holding the mutex that guards the cached keys.
 */
#include "vault/vault_seal.h"

#include "support/base64.h"
#include "vault/key_file.h"

namespace lk::vault {

namespace {

constexpr std::string_view keyring_id = "vault-key";
constexpr std::string_view keyring_label = "Larkspire: the vault's key";

std::string key_text(const VaultKey& key)
{
    return base64_encode(std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
}

std::optional<VaultKey> key_from_text(std::string_view text)
{
    auto bytes = base64_decode(text);
    if (!bytes || bytes->size() != VaultKey().size())
        return std::nullopt;
    VaultKey key;
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

} // namespace

VaultSeal::VaultSeal(std::shared_ptr<platform::Credentials> credentials, std::filesystem::path key_file)
    : m_credentials(std::move(credentials)), m_key_file(std::move(key_file))
{
}

// A failed lookup returns through TRY before the creation step, so a new key is made only when the
// keyring answered that it holds none.
Result<VaultKey> VaultSeal::keyring_key(bool create)
{
    if (m_keyring_key)
        return *m_keyring_key;
    auto& store = m_credentials->store();
    auto found = TRY(store.lookup(keyring_id));
    if (found) {
        // Damaged key text is an error even when creation is allowed: overwriting it would replace
        // the entry that earlier texts were sealed with.
        auto key = key_from_text(*found);
        if (!key)
            return AppError::msg("The vault's key in the keyring is damaged");
        m_keyring_key = key;
        return *key;
    }
    if (!create)
        return AppError::msg("The keyring no longer holds the vault's key");
    auto key = random_key();
    TRY(store.store(keyring_id, keyring_label, key_text(key)));
    // The key is cached only after the keyring took it; otherwise a text could be sealed with a
    // key that is gone after a restart.
    m_keyring_key = key;
    return key;
}

Result<VaultKey> VaultSeal::file_key(bool create)
{
    if (m_file_key)
        return *m_file_key;
    auto found = TRY(read_key_file(m_key_file));
    if (!found && !create)
        return AppError::msg("The vault's key file " + m_key_file.string() + " is missing");
    if (!found)
        found = TRY(create_key_file(m_key_file));
    m_file_key = found;
    return *found;
}

Result<VaultSeal::Sealed> VaultSeal::seal(std::string_view plain, const std::optional<std::string>& previous)
{
    std::lock_guard lock(m_mutex);
    auto in_keyring = keyring_key(true);
    if (in_keyring.ok())
        return Sealed {TRY(seal_text(plain, in_keyring.value(), KeySource::Keyring)), std::nullopt};
    auto reason = in_keyring.error().display();
    // Only a previous text starting with "lk-sealed:1:keyring:" stops here; with none, an unsealed
    // one or one sealed from the file, the key file is used.
    if (previous && sealed_source(*previous) == KeySource::Keyring)
        return AppError::msg("The vault's key is in the keyring, which cannot be read (" + reason +
            "): the vault stays as it was so that its secrets are not lost");
    auto key = TRY(file_key(true));
    Sealed sealed {TRY(seal_text(plain, key, KeySource::File)), std::nullopt};
    // exchange answers the old value, so the first fallback alone carries the reason. A sealing
    // that failed above has already returned and does not use up the notice.
    if (!m_fallback_told.exchange(true))
        sealed.keyring_missing = reason;
    return sealed;
}

Result<std::string> VaultSeal::open(std::string_view stored)
{
    auto source = sealed_source(stored);
    if (!source)
        return std::string(stored);
    std::lock_guard lock(m_mutex);
    auto key = TRY(*source == KeySource::Keyring ? keyring_key(false) : file_key(false));
    return open_text(stored, key);
}

} // namespace lk::vault
