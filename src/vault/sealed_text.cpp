/*
 * Turns a text into a printable sealed string and back with libsodium. Sealing encrypts under a
 * fresh random nonce and puts a header naming the key's source in front; opening reads that
 * source, rebuilds the same header and has it authenticated with the ciphertext. A header altered
 * to name the other source therefore fails to open, even with the right key.
 */
#include "vault/sealed_text.h"

#include <vector>

#include <sodium.h>

#include "support/base64.h"
#include "support/random.h"

namespace lk::vault {

namespace {

constexpr std::string_view marker = "lk-sealed:1:";
constexpr std::string_view keyring_name = "keyring";
constexpr std::string_view file_name = "file";
constexpr std::size_t nonce_size = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t tag_size = crypto_aead_xchacha20poly1305_ietf_ABYTES;

std::string_view source_name(KeySource source) { return source == KeySource::Keyring ? keyring_name : file_name; }

// Sealing and opening must both get these exact bytes, since they are authenticated and their
// length, 17 for the file source, marks where the Base64 begins.
std::string header_of(KeySource source) { return std::string(marker) + std::string(source_name(source)) + ":"; }

const auto* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

VoidResult require_sodium()
{
    // sodium_init answers 1 when it already ran, so calling this before every operation is fine;
    // only a negative value is a failure.
    if (sodium_init() < 0)
        return AppError::msg("The cipher library cannot start");
    return {};
}

} // namespace

VaultKey random_key()
{
    VaultKey key;
    fill_random(key.data(), key.size());
    return key;
}

Result<std::string> seal_text(std::string_view plain, const VaultKey& key, KeySource source)
{
    TRY(require_sodium());
    auto header = header_of(source);
    // Nonce, ciphertext and tag share one buffer: a text of 5 bytes takes 24 + 5 + 16 = 45.
    std::vector<std::uint8_t> sealed(nonce_size + plain.size() + tag_size);
    // The nonce must be new for each sealing, because repeating one under the same key would
    // reveal relations between the texts.
    fill_random(sealed.data(), nonce_size);
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data() + nonce_size, &written, bytes_of(plain), plain.size(),
        bytes_of(header), header.size(), nullptr, sealed.data(), key.data());
    sealed.resize(nonce_size + written);
    return header + base64_encode(sealed);
}

std::optional<KeySource> sealed_source(std::string_view stored)
{
    if (!stored.starts_with(marker))
        return std::nullopt;
    auto rest = stored.substr(marker.size());
    for (auto source : {KeySource::Keyring, KeySource::File}) {
        auto name = source_name(source);
        // The colon must follow the name directly, so "lk-sealed:1:files:" names no source.
        if (rest.starts_with(name) && rest.substr(name.size()).starts_with(':'))
            return source;
    }
    return std::nullopt;
}

Result<std::string> open_text(std::string_view stored, const VaultKey& key)
{
    TRY(require_sodium());
    auto source = sealed_source(stored);
    if (!source)
        return AppError::msg("The vault is not sealed");
    auto header = header_of(*source);
    auto sealed = base64_decode(stored.substr(header.size()));
    // Without this check the unsigned subtraction below would wrap around. Exactly 40 bytes is
    // valid and opens to an empty text.
    if (!sealed || sealed->size() < nonce_size + tag_size)
        return AppError::msg("The sealed vault is damaged");
    std::string plain(sealed->size() - nonce_size - tag_size, '\0');
    unsigned long long length = 0;
    const auto* data = bytes_of(*sealed);
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &length, nullptr,
            data + nonce_size, sealed->size() - nonce_size, bytes_of(header), header.size(), data, key.data()) != 0)
        return AppError::msg("The vault cannot be opened with this computer's key");
    plain.resize(length);
    return plain;
}

} // namespace lk::vault
