/*
 * Exercises sealing and opening vault text against an in-memory keyring and a key file in a
 * temporary directory. The sealed text carries a prefix naming where its key lives, keyring or
 * file, and later calls depend on it. A seal made anew from the same fixture plays the part of a
 * restarted process, while one kept in a variable retains what it has already loaded.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "testing/memory_credential_store.h"
#include "testing/temp_dir.h"
#include "vault/vault_seal.h"

namespace lk {
namespace {

constexpr const char* vault_text = R"({"api":"v4ult-S3cret","second":"x"})";

struct SealFixture {
    testing::TempDir dir;
    // Borrowed pointer to the store that credentials owns; it lets a test make the keyring fail or
    // empty it, and is valid only while credentials keeps the store alive.
    testing::MemoryCredentialStore* store = nullptr;
    std::shared_ptr<platform::Credentials> credentials;

    SealFixture()
    {
        auto owned = std::make_unique<testing::MemoryCredentialStore>();
        // The pointer has to be taken before the move below, which leaves owned null.
        store = owned.get();
        credentials = std::make_shared<platform::Credentials>(std::move(owned));
    }
    std::filesystem::path key_file() const { return dir.path() / "vault.key"; }
    // A new seal over the same keyring and key file, as after a restart.
    vault::VaultSeal seal() const { return vault::VaultSeal(credentials, key_file()); }
};

TEST(VaultSeal, SealsWithTheKeyringAndOpensAfterARestart)
{
    SealFixture fixture;
    auto sealed = fixture.seal().seal(vault_text, std::nullopt);
    ASSERT_TRUE(sealed.ok()) << sealed.error().display();
    EXPECT_TRUE(sealed.value().text.starts_with("lk-sealed:1:keyring:"));
    EXPECT_EQ(sealed.value().text.find("v4ult"), std::string::npos);
    EXPECT_FALSE(sealed.value().keyring_missing);
    EXPECT_FALSE(std::filesystem::exists(fixture.key_file()));
    EXPECT_EQ(fixture.seal().open(sealed.value().text).value(), vault_text);
    // Each sealing draws a new nonce.
    EXPECT_NE(fixture.seal().seal(vault_text, std::nullopt).value().text, sealed.value().text);
}

TEST(VaultSeal, WithoutAKeyringTheKeyLivesInAPrivateFileAndTheFirstUseIsTold)
{
    SealFixture fixture;
    fixture.store->failing = true;
    auto seal = fixture.seal();
    auto first = seal.seal(vault_text, std::nullopt);
    ASSERT_TRUE(first.ok()) << first.error().display();
    EXPECT_TRUE(first.value().text.starts_with("lk-sealed:1:file:"));
    EXPECT_EQ(first.value().keyring_missing, std::optional<std::string>("No keyring answers"));
    // Passing the earlier file-sealed text as the previous value is what silences the notice: the
    // vault is already known to live without a keyring.
    EXPECT_FALSE(seal.seal(vault_text, first.value().text).value().keyring_missing);
    struct stat info { };
    ASSERT_EQ(::stat(fixture.key_file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
    // A keyring that answers later still opens what the file's key sealed.
    fixture.store->failing = false;
    EXPECT_EQ(fixture.seal().open(first.value().text).value(), vault_text);
}

TEST(VaultSeal, AVaultSealedInTheKeyringIsNeverSealedAgainWithoutIt)
{
    SealFixture fixture;
    auto in_keyring = fixture.seal().seal(vault_text, std::nullopt).value().text;
    fixture.store->failing = true;
    // A fresh seal has no key in memory from the call above, so it must ask the failing keyring.
    auto seal = fixture.seal();
    auto again = seal.seal(R"({"api":"new"})", in_keyring);
    ASSERT_TRUE(again.is_error());
    EXPECT_TRUE(again.error().display().starts_with("The vault's key is in the keyring, which cannot be read"));
    EXPECT_TRUE(seal.open(in_keyring).is_error());
    // The refusal must also leave no fallback key file behind.
    EXPECT_FALSE(std::filesystem::exists(fixture.key_file()));
}

TEST(VaultSeal, RefusesWhatItCannotOpenAndGivesBackWhatIsNotSealed)
{
    SealFixture fixture;
    auto seal = fixture.seal();
    auto sealed = seal.seal(vault_text, std::nullopt).value().text;
    std::string flipped = sealed;
    // Picking B when the last character is already A ensures that the text really differs.
    flipped.back() = flipped.back() == 'A' ? 'B' : 'A';
    fixture.store->items.clear(); // another keyring: its key is not this one
    // This seal starts after the keyring was emptied, whereas the first one loaded its key earlier
    // and can still open its own text at the end of the test.
    auto other = fixture.seal();
    struct Case {
        const char* name;
        std::string stored;
        std::optional<std::string> opened;
    };
    const Case cases[] = {
        {"in the clear", vault_text, vault_text},
        {"empty", "", ""},
        {"sealed under another key", sealed, std::nullopt},
        {"sealed with a key file that is missing", "lk-sealed:1:file:AAAA", std::nullopt},
        {"damaged Base64", "lk-sealed:1:keyring:@@", std::nullopt},
    };
    for (const auto& c : cases) {
        auto opened = other.open(c.stored);
        // On failure the error message takes the place of the opened text, so a mismatch prints
        // the reason and value() is not called on an error.
        if (c.opened)
            EXPECT_EQ(opened.ok() ? opened.value() : opened.error().display(), *c.opened) << c.name;
        else
            EXPECT_TRUE(opened.is_error()) << c.name;
    }
    // A changed byte fails the tag even under the right key.
    EXPECT_TRUE(seal.open(flipped).is_error());
    EXPECT_EQ(seal.open(sealed).value(), vault_text);
}

} // namespace
} // namespace lk
