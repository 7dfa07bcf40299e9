/*
 * Pins the key derivation and the cipher to published test vectors, then checks the sealed vault
 * built on them. The vectors are kept as hexadecimal text, turned into bytes for the calls and
 * back into text for the comparison, so a mismatch is readable. The vault tests seal with a
 * password, look at the encoded fields and open again, both unchanged and with one field altered.
 * Opening gives an empty optional for whatever it refuses, so the cases tell apart what is refused
 * but not why.
 */
#include <gtest/gtest.h>

#include <string>

#include "backup/vault_cipher.h"
#include "support/base64.h"

namespace lk::backup {
namespace {

// Reads two digits at a time: "cafe" gives the bytes 0xca and 0xfe. An odd last digit is dropped,
// and std::stoi throws if a pair does not start with a hexadecimal digit.
std::string from_hex(std::string_view hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

// Writes the high half of each byte first, so 0x5a becomes "5a". The digits are lower case because
// the results are compared as text with lower-case vectors.
std::string to_hex(const Bytes& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The copy has no bound of its own: the text may hold at most 64 digits for the 32-byte key, and a
// shorter one would leave zeros at the end.
VaultKey key_of(std::string_view hex)
{
    auto raw = from_hex(hex);
    VaultKey key {};
    std::copy(raw.begin(), raw.end(), key.begin());
    return key;
}

// RFC 7914, section 11: PBKDF2-HMAC-SHA-256 with a 64-byte output.
TEST(VaultKdf, MatchesRfc7914Vectors)
{
    struct Case {
        const char* password;
        const char* salt;
        std::uint32_t rounds;
        const char* expected;
    };
    const Case cases[] = {
        {.password = "passwd",
            .salt = "salt",
            .rounds = 1,
            .expected = "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                        "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
        {.password = "Password",
            .salt = "NaCl",
            .rounds = 80000,
            .expected = "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                        "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
    };
    for (const auto& c : cases) {
        // SHA-256 yields 32 bytes a block, so 64 bytes take two blocks and the block counter of
        // PBKDF2 is tested along with the rounds.
        auto derived = pbkdf2_sha256(c.password, c.salt, c.rounds, 64);
        ASSERT_TRUE(derived) << c.password;
        EXPECT_EQ(to_hex(*derived), c.expected) << c.password;
        // The vault key is the first 32 bytes of the same derivation.
        auto key = derive_vault_key(c.password, c.salt, c.rounds);
        ASSERT_TRUE(key);
        // 64 digits are 32 bytes, the first half of the expected output.
        EXPECT_EQ(to_hex(Bytes(key->begin(), key->end())), std::string(c.expected).substr(0, 64));
    }
}

// The AES-256 test cases 13 to 16 of the GCM specification (McGrew and Viega).
TEST(VaultCipher, MatchesGcmTestCases)
{
    const char* k16 = "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308";
    const char* p16 = "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
                      "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255";
    const char* c16 = "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
                      "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad";
    struct Case {
        const char* name;
        std::string key;
        std::string nonce;
        std::string aad;
        std::string plaintext;
        std::string expected; // ciphertext then tag
    };
    // The tag takes the last 16 bytes of the expected text. Case 13 has no plaintext, so its 32
    // digits are the tag alone; case 14 has 64 digits, 16 bytes of ciphertext and 16 of tag. Case
    // 16 cuts the text to 120 digits, or 60 bytes, which is no multiple of the 16-byte block and
    // so exercises a partial last block.
    const Case cases[] = {
        {.name = "13",
            .key = std::string(64, '0'),
            .nonce = std::string(24, '0'),
            .aad = "",
            .plaintext = "",
            .expected = "530f8afbc74536b9a963b4f1c4cb738b"},
        {.name = "14",
            .key = std::string(64, '0'),
            .nonce = std::string(24, '0'),
            .aad = "",
            .plaintext = std::string(32, '0'),
            .expected = "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"},
        {.name = "15",
            .key = k16,
            .nonce = "cafebabefacedbaddecaf888",
            .aad = "",
            .plaintext = p16,
            .expected = std::string(c16) + "b094dac5d93471bdec1a502270e3cc6c"},
        {.name = "16",
            .key = k16,
            .nonce = "cafebabefacedbaddecaf888",
            .aad = "feedfacedeadbeeffeedfacedeadbeefabaddad2",
            .plaintext = std::string(p16).substr(0, 120),
            .expected = std::string(c16).substr(0, 120) + "76fc6ece0f4e1768cddf8853bb2d551b"},
    };
    for (const auto& c : cases) {
        auto key = key_of(c.key);
        auto nonce = from_hex(c.nonce);
        auto aad = from_hex(c.aad);
        auto sealed = aes_256_gcm_seal(key, nonce, aad, from_hex(c.plaintext));
        ASSERT_TRUE(sealed) << c.name;
        EXPECT_EQ(to_hex(*sealed), c.expected) << c.name;
        auto opened = aes_256_gcm_open(key, nonce, aad, from_hex(c.expected));
        ASSERT_TRUE(opened) << c.name;
        EXPECT_EQ(to_hex(*opened), c.plaintext) << c.name;
        // One flipped bit of the tag, or other associated data, is refused.
        auto tampered = from_hex(c.expected);
        // The tag is at the end, so the last byte belongs to it, and the XOR changes just its
        // lowest bit.
        tampered.back() = static_cast<char>(tampered.back() ^ 1);
        EXPECT_FALSE(aes_256_gcm_open(key, nonce, aad, tampered)) << c.name;
        EXPECT_FALSE(aes_256_gcm_open(key, nonce, aad + "x", from_hex(c.expected))) << c.name;
    }
}

TEST(SealedVault, HasTheWrittenShapeAndOpensOnlyWithItsPassword)
{
    std::string vault = "{\"token\":\"" + std::string(88, 'a') + "\"}";
    // 10 characters before the letters, 88 letters and 2 after them; the lengths below rest on
    // this sum.
    ASSERT_EQ(vault.size(), 100u);
    auto sealed = seal_vault(vault, " pass word ");
    ASSERT_TRUE(sealed.ok());
    const auto& s = sealed.value();
    EXPECT_EQ(s.kdf, "pbkdf2-sha256");
    EXPECT_EQ(s.cipher, "aes-256-gcm");
    EXPECT_EQ(s.rounds, 600000u);
    // 16 bytes in base64 are 24 characters, the last two of them padding.
    EXPECT_EQ(s.salt.size(), 24u);
    EXPECT_TRUE(s.salt.ends_with("=="));
    // 12 bytes are a multiple of three, so they fill 16 characters and need no padding.
    EXPECT_EQ(s.nonce.size(), 16u);
    EXPECT_EQ(s.nonce.find('='), std::string::npos);
    // 100 bytes of text and 16 of tag make 116; base64 rounds that up to 39 groups of three, and
    // 39 times 4 is 156.
    EXPECT_EQ(s.data.size(), 156u);
    EXPECT_EQ(base64_decode(s.data)->size(), 116u);

    EXPECT_EQ(open_sealed_vault(s, " pass word "), vault);
    EXPECT_FALSE(open_sealed_vault(s, "pass word")); // blanks are part of the password
    EXPECT_FALSE(open_sealed_vault(s, ""));

    // The same text and password must give a new salt and nonce, because GCM loses its protection
    // when a nonce is repeated under one key.
    auto again = seal_vault(vault, " pass word ");
    ASSERT_TRUE(again.ok());
    EXPECT_NE(again.value().salt, s.salt);
    EXPECT_NE(again.value().nonce, s.nonce);
    EXPECT_NE(again.value().data, s.data);
}

TEST(SealedVault, RefusesWhatThisBuildCannotOpenEvenWithTheRightPassword)
{
    auto sealed = seal_vault("{\"a\":\"b\"}", "pw").release_value();
    struct Case {
        const char* name;
        void (*change)(Sealed&);
    };
    // Most cases break a rule on the form of a field, such as a nonce of 16 bytes instead of 12 or
    // data of 15 bytes, one short of a tag. The cipher name differs only in letter case, so names
    // are compared exactly. The changed salt is well formed; it leads to another key, and the tag
    // check then fails.
    const Case cases[] = {
        {"rounds 0", [](Sealed& s) { s.rounds = 0; }},
        {"rounds above the bound", [](Sealed& s) { s.rounds = 10000001; }},
        {"another kdf", [](Sealed& s) { s.kdf = "scrypt"; }},
        {"another cipher", [](Sealed& s) { s.cipher = "AES-256-GCM"; }},
        {"16-byte nonce", [](Sealed& s) { s.nonce = base64_encode(std::string(16, 'n')); }},
        {"salt without its padding", [](Sealed& s) { s.salt.pop_back(); }},
        {"data shorter than a tag", [](Sealed& s) { s.data = base64_encode(std::string(15, 'd')); }},
        {"changed salt", [](Sealed& s) { s.salt = base64_encode(std::string(16, 's')); }},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy, so the changes do not add up.
        Sealed changed = sealed;
        c.change(changed);
        EXPECT_FALSE(open_sealed_vault(changed, "pw")) << c.name;
    }
    // The untouched vault still opens, so the refusals above come from the changes and not from
    // the password.
    EXPECT_EQ(open_sealed_vault(sealed, "pw"), "{\"a\":\"b\"}");

    // The bytes 0xff and 0xfe never occur in UTF-8. Sealing takes them as they are, and it is
    // opening that refuses text of this kind.
    auto not_text = seal_vault("\xff\xfe", "pw").release_value();
    EXPECT_FALSE(open_sealed_vault(not_text, "pw"));
}

} // namespace
} // namespace lk::backup
