#include "updater/minisign.h"

#include <cstring>
#include <optional>
#include <vector>

#include <sodium.h>

#include "support/base64.h"

namespace lk::updater {

static std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        auto line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

static UpdateError fail(std::string message) { return UpdateError {std::move(message)}; }

UpdateResult<MinisignKey> read_public_key(std::string_view base64_key_file)
{
    auto file = base64_decode(base64_key_file);
    if (!file)
        return fail("The update public key is not valid base64");
    auto lines = lines_of(*file);
    if (lines.size() < 2 || !lines[0].starts_with("untrusted comment:"))
        return fail("The update public key is not a minisign public key");
    auto raw = base64_decode(lines[1]);
    if (!raw || raw->size() != 2 + 8 + 32 || raw->compare(0, 2, "Ed") != 0)
        return fail("The update public key is not a minisign public key");
    MinisignKey key;
    std::memcpy(key.key_id.data(), raw->data() + 2, 8);
    std::memcpy(key.public_key.data(), raw->data() + 10, 32);
    return key;
}

UpdateResult<void> verify_minisign(
    const MinisignKey& key, std::span<const std::uint8_t> data, std::string_view signature_file)
{
    if (sodium_init() < 0)
        return fail("The signature cannot be checked: libsodium did not start");
    auto lines = lines_of(signature_file);
    constexpr std::string_view trusted_prefix = "trusted comment: ";
    if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with(trusted_prefix))
        return fail("The update signature is not a minisign signature");
    auto signature = base64_decode(lines[1]);
    auto global = base64_decode(lines[3]);
    if (!signature || signature->size() != 2 + 8 + 64 || !global || global->size() != 64)
        return fail("The update signature is not a minisign signature");

    bool prehashed = signature->compare(0, 2, "ED") == 0;
    if (!prehashed && signature->compare(0, 2, "Ed") != 0)
        return fail("The update signature uses an unknown algorithm");
    if (std::memcmp(signature->data() + 2, key.key_id.data(), 8) != 0)
        return fail("The update was signed with another key");

    auto* signature_bytes = reinterpret_cast<const unsigned char*>(signature->data() + 10);
    int verified;
    if (prehashed) {
        unsigned char digest[crypto_generichash_BYTES_MAX];
        crypto_generichash(digest, sizeof digest, data.data(), data.size(), nullptr, 0);
        verified = crypto_sign_verify_detached(signature_bytes, digest, sizeof digest, key.public_key.data());
    } else {
        verified = crypto_sign_verify_detached(signature_bytes, data.data(), data.size(), key.public_key.data());
    }
    if (verified != 0)
        return fail("The update's signature does not match its public key");

    // The trusted comment is signed together with the signature.
    auto comment = lines[2].substr(trusted_prefix.size());
    std::vector<unsigned char> signed_comment(signature_bytes, signature_bytes + 64);
    signed_comment.insert(signed_comment.end(), comment.begin(), comment.end());
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()), signed_comment.data(),
            signed_comment.size(), key.public_key.data()) != 0)
        return fail("The update signature's trusted comment does not match its public key");
    return {};
}

} // namespace lk::updater
