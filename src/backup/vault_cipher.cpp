/*
 * Seals the vault text with a password and opens it again, using PBKDF2 with SHA-256 for the key
 * and AES-256-GCM for the data. seal_vault draws a random salt and nonce, derives the key,
 * encrypts, and packs everything but the password into a Sealed record. open_sealed_vault goes the
 * same way back from the record's own values. Both pass vault_label as additional data, so the
 * label must stay the same for existing archives to open. Failures come back as an empty optional
 * or one general error, without the cause.
 */
#include "backup/vault_cipher.h"

#include <climits>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "support/base64.h"

namespace lk::backup {

namespace {

// Lets the unique_ptr free the OpenSSL context on every early return.
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

const auto* as_bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// EVP lengths are ints: long inputs go through in pieces.
constexpr std::size_t chunk_size = 1 << 30;

// GCM gives as many bytes as it takes, so one offset serves input and output, and a piece of
// another length counts as failure. An input of 2684354560 bytes goes through as 1073741824,
// 1073741824 and 536870912. An empty input makes no call and succeeds.
bool cipher_update(EVP_CIPHER_CTX* context, unsigned char* out, std::string_view in, bool encrypt)
{
    std::size_t done = 0;
    while (done < in.size()) {
        std::size_t piece = std::min(chunk_size, in.size() - done);
        int written = 0;
        int ok = encrypt
            ? EVP_EncryptUpdate(context, out + done, &written, as_bytes(in) + done, static_cast<int>(piece))
            : EVP_DecryptUpdate(context, out + done, &written, as_bytes(in) + done, static_cast<int>(piece));
        if (ok != 1 || static_cast<std::size_t>(written) != piece)
            return false;
        done += piece;
    }
    return true;
}

// A null output pointer tells OpenSSL that the bytes are additional data, covered by the tag but
// not encrypted. This has to come after the key and nonce are set and before the first piece of
// text.
bool set_aad(EVP_CIPHER_CTX* context, std::string_view aad, bool encrypt)
{
    if (aad.empty())
        return true;
    int written = 0;
    int length = static_cast<int>(aad.size());
    return encrypt ? EVP_EncryptUpdate(context, nullptr, &written, as_bytes(aad), length) == 1
                   : EVP_DecryptUpdate(context, nullptr, &written, as_bytes(aad), length) == 1;
}

// The view does not own the bytes, so the buffer must outlive it.
std::string_view view(const Bytes& bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

} // namespace

std::optional<Bytes> pbkdf2_sha256(
    std::string_view password, std::string_view salt, std::uint32_t rounds, std::size_t length)
{
    // OpenSSL takes these values as int, so larger ones are refused before the casts could change
    // them.
    if (rounds == 0 || rounds > INT_MAX || password.size() > INT_MAX || salt.size() > INT_MAX || length > INT_MAX)
        return std::nullopt;
    Bytes out(length);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), as_bytes(salt),
            static_cast<int>(salt.size()), static_cast<int>(rounds), EVP_sha256(), static_cast<int>(length),
            out.data()) != 1)
        return std::nullopt;
    return out;
}

std::optional<VaultKey> derive_vault_key(std::string_view password, std::string_view salt, std::uint32_t rounds)
{
    // AES-256 takes a key of 32 bytes.
    auto derived = pbkdf2_sha256(password, salt, rounds, 32);
    if (!derived)
        return std::nullopt;
    VaultKey key;
    std::copy(derived->begin(), derived->end(), key.begin());
    // The key now exists twice; this copy is wiped before its memory is released. Wiping the
    // returned key is up to the caller.
    OPENSSL_cleanse(derived->data(), derived->size());
    return key;
}

std::optional<Bytes> aes_256_gcm_seal(
    const VaultKey& key, std::string_view nonce, std::string_view aad, std::string_view plaintext)
{
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context || nonce.size() != gcm_nonce_size)
        return std::nullopt;
    // The order matters: the cipher is chosen first, then the nonce length, and only then are key
    // and nonce given, because the length must be known when the nonce is read.
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.data(), as_bytes(nonce)) != 1)
        return std::nullopt;
    // The tag follows the ciphertext directly. For 100 bytes of plaintext the ciphertext fills
    // offsets 0 to 99 and the tag starts at 100.
    Bytes out(plaintext.size() + gcm_tag_size);
    if (!set_aad(context.get(), aad, true) || !cipher_update(context.get(), out.data(), plaintext, true))
        return std::nullopt;
    int written = 0;
    // GCM has no padding, so the final call must write nothing. It completes the tag, which can be
    // fetched only afterwards.
    if (EVP_EncryptFinal_ex(context.get(), out.data() + plaintext.size(), &written) != 1 || written != 0)
        return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(
            context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(gcm_tag_size), out.data() + plaintext.size()) != 1)
        return std::nullopt;
    return out;
}

std::optional<Bytes> aes_256_gcm_open(
    const VaultKey& key, std::string_view nonce, std::string_view aad, std::string_view data)
{
    CipherContext context(EVP_CIPHER_CTX_new());
    // Data of exactly the tag's size is accepted and stands for an empty plaintext; anything
    // shorter cannot hold a tag.
    if (!context || nonce.size() != gcm_nonce_size || data.size() < gcm_tag_size)
        return std::nullopt;
    std::string_view ciphertext = data.substr(0, data.size() - gcm_tag_size);
    // Copied because the OpenSSL control call takes a pointer to non-const data.
    Bytes tag(data.end() - gcm_tag_size, data.end());
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.data(), as_bytes(nonce)) != 1)
        return std::nullopt;
    Bytes out(ciphertext.size());
    // The expected tag has to be set before the final call, which compares it. A failed step skips
    // the rest of the chain but still reaches the wipe below.
    bool ok = set_aad(context.get(), aad, false) && cipher_update(context.get(), out.data(), ciphertext, false) &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(gcm_tag_size), tag.data()) == 1;
    int written = 0;
    // The final call compares the tag in constant time.
    ok = ok && EVP_DecryptFinal_ex(context.get(), out.data() + out.size(), &written) == 1 && written == 0;
    // The buffer already holds decrypted bytes before the tag is compared. If the comparison fails
    // they are unverified, so they are wiped and not returned.
    if (!ok) {
        OPENSSL_cleanse(out.data(), out.size());
        return std::nullopt;
    }
    return out;
}

std::optional<Bytes> open_vault_data(const VaultKey& key, std::string_view nonce, std::string_view data)
{
    return aes_256_gcm_open(key, nonce, vault_label, data);
}

Result<Sealed> seal_vault(std::string_view vault_text, std::string_view password)
{
    const auto failure = [] { return AppError::msg("Cannot seal the vault"); };
    // A fresh salt gives another key at each sealing, even for the same password, and the new
    // nonce keeps a pair of key and nonce from being used twice.
    Bytes salt(16);
    Bytes nonce(gcm_nonce_size);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1 ||
        RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1)
        return failure();
    auto key = derive_vault_key(password, view(salt), vault_rounds);
    if (!key)
        return failure();
    auto data = aes_256_gcm_seal(*key, view(nonce), vault_label, vault_text);
    // Wiped before the result is tested, so the failure path is covered too.
    OPENSSL_cleanse(key->data(), key->size());
    if (!data)
        return failure();
    // The values follow the order of the members in Sealed; reordering that struct would put them
    // under the wrong keys.
    return Sealed {
        "pbkdf2-sha256", vault_rounds, base64_encode(salt), "aes-256-gcm", base64_encode(nonce), base64_encode(*data)};
}

std::optional<std::string> open_sealed_vault(const Sealed& sealed, std::string_view password)
{
    // Tested before any key is derived: the round count comes from the archive, and the upper
    // bound limits the work it can demand.
    if (sealed.kdf != "pbkdf2-sha256" || sealed.cipher != "aes-256-gcm" || sealed.rounds < 1 ||
        sealed.rounds > max_vault_rounds)
        return std::nullopt;
    auto salt = base64_decode(sealed.salt);
    auto nonce = base64_decode(sealed.nonce);
    auto data = base64_decode(sealed.data);
    if (!salt || !nonce || !data || nonce->size() != gcm_nonce_size || data->size() < gcm_tag_size)
        return std::nullopt;
    // Uses the record's round count and not vault_rounds, so archives sealed with another count
    // still open.
    auto key = derive_vault_key(password, *salt, sealed.rounds);
    if (!key)
        return std::nullopt;
    auto plaintext = open_vault_data(*key, *nonce, *data);
    OPENSSL_cleanse(key->data(), key->size());
    if (!plaintext)
        return std::nullopt;
    std::string text(plaintext->begin(), plaintext->end());
    OPENSSL_cleanse(plaintext->data(), plaintext->size());
    // The text goes on into the database as a string, so bytes that are not UTF-8 are refused even
    // when the tag matched.
    if (!is_valid_utf8(text))
        return std::nullopt;
    return text;
}

} // namespace lk::backup
