/*
 * Parses minisign public keys and signature files and checks Ed25519 signatures with libsodium.
 * Both verify functions first read the signature, which also starts libsodium and compares the key
 * ids, then check the message or its hash, and last check the trusted comment. The comment is
 * returned only after both signature checks succeed, and signed_version can then pick the version
 * out of it. A failing step returns early with an UpdateError.
 */
#include "updater/minisign.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <fmt/format.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/base64.h"
#include "support/unique_fd.h"

namespace lk::updater {

namespace {

// A parsed signature file.
struct Signature {
    // True for "ED" signatures, made over a hash of the data; false for "Ed", made over the data
    // itself.
    bool prehashed = false;
    std::array<std::uint8_t, 8> key_id {};
    std::array<unsigned char, 64> bytes {};
    std::string trusted_comment;
    // The second signature, covering the 64 bytes above followed by the trusted comment.
    std::array<unsigned char, 64> global {};
};

// The lines are views into the text, so it must outlive them. A final newline adds no empty line,
// and a carriage return at the end of a line is dropped.
std::vector<std::string_view> lines_of(std::string_view text)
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

UpdateError fail(std::string message) { return UpdateError {std::move(message)}; }

UpdateResult<Signature> read_signature(const MinisignKey& key, std::string_view signature_file)
{
    // sodium_init may be called repeatedly: it returns 1 when the library is already set up, so
    // only a negative result is a failure.
    if (sodium_init() < 0)
        return fail("The signature cannot be checked: libsodium did not start");
    auto lines = lines_of(signature_file);
    constexpr std::string_view trusted_prefix = "trusted comment: ";
    if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with(trusted_prefix))
        return fail("The update signature is not a minisign signature");
    auto signature = base64_decode(lines[1]);
    auto global = base64_decode(lines[3]);
    // Two algorithm bytes, eight of key id and 64 of signature make 74. This exact size test is
    // what allows the copies from offsets 2 and 10 below to go without further checks.
    if (!signature || signature->size() != 2 + 8 + 64 || !global || global->size() != 64)
        return fail("The update signature is not a minisign signature");

    Signature parsed;
    parsed.prehashed = signature->compare(0, 2, "ED") == 0;
    if (!parsed.prehashed && signature->compare(0, 2, "Ed") != 0)
        return fail("The update signature uses an unknown algorithm");
    std::memcpy(parsed.key_id.data(), signature->data() + 2, 8);
    // The id only gives an early and clearer error for a wrong key; the signature checks that
    // follow are what tie the file to the key.
    if (parsed.key_id != key.key_id)
        return fail("The update was signed with another key");
    std::memcpy(parsed.bytes.data(), signature->data() + 10, 64);
    std::memcpy(parsed.global.data(), global->data(), 64);
    parsed.trusted_comment = lines[2].substr(trusted_prefix.size());
    return parsed;
}

UpdateResult<void> check_message(
    const MinisignKey& key, const Signature& signature, std::span<const unsigned char> message)
{
    if (crypto_sign_verify_detached(signature.bytes.data(), message.data(), message.size(), key.public_key.data()) != 0)
        return fail("The update's signature does not match its public key");
    return {};
}

// The trusted comment is signed together with the signature.
UpdateResult<std::string> check_trusted_comment(const MinisignKey& key, const Signature& signature)
{
    // The signed bytes are rebuilt as signature then comment, without the "trusted comment: "
    // prefix, so a comment taken from another signature fails.
    std::vector<unsigned char> signed_comment(signature.bytes.begin(), signature.bytes.end());
    signed_comment.insert(signed_comment.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
    if (crypto_sign_verify_detached(
            signature.global.data(), signed_comment.data(), signed_comment.size(), key.public_key.data()) != 0)
        return fail("The update signature's trusted comment does not match its public key");
    return signature.trusted_comment;
}

// Reports the current errno, so it must be called before anything else can change it.
UpdateError read_failure()
{
    return fail(fmt::format("The downloaded update cannot be read: {}", std::strerror(errno)));
}

} // namespace

UpdateResult<MinisignKey> read_public_key(std::string_view base64_key_file)
{
    auto file = base64_decode(base64_key_file);
    if (!file)
        return fail("The update public key is not valid base64");
    // The lines point into the decoded file, which lives until the function returns; the key bytes
    // are copied out below.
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

UpdateResult<std::string> verify_minisign(
    const MinisignKey& key, std::span<const std::uint8_t> data, std::string_view signature_file)
{
    auto signature = TRY(read_signature(key, signature_file));
    if (signature.prehashed) {
        // A pre-hashed signature covers the 64-byte BLAKE2b hash, so the hash takes the place of
        // the data as the message.
        unsigned char digest[crypto_generichash_BYTES_MAX];
        crypto_generichash(digest, sizeof digest, data.data(), data.size(), nullptr, 0);
        TRY(check_message(key, signature, digest));
    } else {
        TRY(check_message(key, signature, data));
    }
    return check_trusted_comment(key, signature);
}

UpdateResult<std::string> verify_minisign_file(
    const MinisignKey& key, const std::filesystem::path& file, std::string_view signature_file, std::uint64_t limit)
{
    auto signature = TRY(read_signature(key, signature_file));
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat info { };
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0)
        return read_failure();
    if (static_cast<std::uint64_t>(info.st_size) > limit)
        return fail("The downloaded update is larger than an update may be");

    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    std::vector<unsigned char> whole;
    std::vector<unsigned char> chunk(64 * 1024);
    std::uint64_t total = 0;
    for (;;) {
        ssize_t n = ::read(fd.get(), chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return read_failure();
        if (n == 0)
            break;
        total += static_cast<std::uint64_t>(n);
        // The limit is applied again to the bytes actually read, since the file may grow after
        // fstat. Testing before the chunk is kept holds the in-memory copy within the limit.
        if (total > limit)
            return fail("The downloaded update is larger than an update may be");
        if (signature.prehashed)
            crypto_generichash_update(&state, chunk.data(), static_cast<std::size_t>(n));
        else
            whole.insert(whole.end(), chunk.begin(), chunk.begin() + n);
    }
    if (signature.prehashed) {
        unsigned char digest[crypto_generichash_BYTES_MAX];
        crypto_generichash_final(&state, digest, sizeof digest);
        TRY(check_message(key, signature, digest));
    } else {
        TRY(check_message(key, signature, whole));
    }
    return check_trusted_comment(key, signature);
}

std::optional<std::string> signed_version(std::string_view trusted_comment)
{
    constexpr std::string_view prefix = "version:";
    std::optional<std::string> found;
    std::size_t start = 0;
    // Neighbouring separators give empty fields, which match nothing. "timestamp:5 version:1.2.0"
    // yields "1.2.0", and a bare "version:" yields an empty string, not none.
    while (start <= trusted_comment.size()) {
        auto end = trusted_comment.find_first_of("\t ", start);
        if (end == std::string_view::npos)
            end = trusted_comment.size();
        auto field = trusted_comment.substr(start, end - start);
        if (field.starts_with(prefix)) {
            if (found)
                return std::nullopt;
            found = std::string(field.substr(prefix.size()));
        }
        start = end + 1;
    }
    return found;
}

} // namespace lk::updater
