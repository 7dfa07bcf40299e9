/*
 * Tests sealing and opening of the settings document against a credential store held in memory.
 * Sealing moves the proxy password and the certificate passphrases into the store and leaves
 * references in the text, and opening puts them back. The text stored before is passed to the next
 * seal, which is how entries are reused or removed. The store can be told to fail, or can be
 * emptied by hand, to show what happens when secrets cannot be kept or found.
 */
#include <gtest/gtest.h>

#include "commands/settings_secrets.h"
#include "support/json.h"
#include "testing/memory_credential_store.h"

namespace lk {
namespace {

using MemoryStore = testing::MemoryCredentialStore;

// Two filled secrets and one empty passphrase. The theme and zoom fields around them must come
// back unchanged and in the same order.
constexpr const char* settings =
    R"({"theme":"dark","proxy":{"mode":"custom","url":"http://p:3128","username":"u","password":"pr0xy","bypass":""},)"
    R"("caFile":"","clientCerts":[{"host":"a.test","cert":"/c.pem","key":"/k.pem","passphrase":"k3y","enabled":true},)"
    R"({"host":"b.test","cert":"/b.p12","key":"","passphrase":"","enabled":false}],"zoom":1.25})";

TEST(SettingsSecrets, TheStoredDocumentHoldsReferencesAndReadsBackAsWritten)
{
    MemoryStore store;
    // With std::nullopt there is no earlier document whose references could be reused.
    auto sealed = commands::seal_settings_secrets(settings, std::nullopt, store);
    EXPECT_FALSE(sealed.kept_in_clear);
    EXPECT_EQ(sealed.text.find("pr0xy"), std::string::npos);
    EXPECT_EQ(sealed.text.find("k3y"), std::string::npos);
    ASSERT_EQ(store.items.size(), 2u); // an empty passphrase is no secret
    auto stored = Json::parse(sealed.text);
    EXPECT_TRUE(stored["proxy"]["password"].contains("keyring"));
    EXPECT_EQ(stored["clientCerts"][1]["passphrase"], "");

    auto opened = commands::open_settings_secrets(sealed.text, store);
    EXPECT_FALSE(opened.missing);
    EXPECT_EQ(opened.text, settings);
}

TEST(SettingsSecrets, ReferencesAreReusedAndWhatIsGoneIsRemoved)
{
    MemoryStore store;
    auto first = commands::seal_settings_secrets(settings, std::nullopt, store);
    // A copy, taken before the second seal changes the store.
    auto ids = store.items;
    std::string changed = settings;
    // The first match is the password, as the key "proxy" is spelled with a letter o.
    changed.replace(changed.find("pr0xy"), 5, "other");
    auto second = commands::seal_settings_secrets(changed, first.text, store);
    // The password changed but the text did not: the new value went into the store under the old
    // reference, so no entry is left over.
    EXPECT_EQ(second.text, first.text);
    ASSERT_EQ(store.items.size(), 2u);
    EXPECT_EQ(store.items.begin()->first, ids.begin()->first);

    auto without_certs = Json::parse(changed);
    without_certs["clientCerts"] = Json::array();
    without_certs["proxy"]["password"] = "";
    // No secret is left, so both entries go and the document is stored as plain text.
    auto third = commands::seal_settings_secrets(without_certs.dump(), second.text, store);
    EXPECT_TRUE(store.items.empty());
    EXPECT_EQ(third.text, without_certs.dump());
}

TEST(SettingsSecrets, DocumentsWithoutSecretsAreKeptByteForByte)
{
    MemoryStore store;
    // Includes text that is not JSON, a list, and secret fields of the wrong type. The double
    // space in the third text would be lost by parsing and writing again, so the given text itself
    // has to be returned.
    for (const char* text : {"not json", "[1,2]", R"({"a":1,  "b":2})", R"({"proxy":{"password":""}})",
             R"({"proxy":"x","clientCerts":{"passphrase":"y"}})", R"({"proxy":{"password":7}})"}) {
        EXPECT_EQ(commands::seal_settings_secrets(text, std::nullopt, store).text, text);
        EXPECT_EQ(commands::open_settings_secrets(text, store).text, text);
    }
    EXPECT_TRUE(store.items.empty());
}

TEST(SettingsSecrets, WithoutAStoreTheSecretsStayInTheClearAndNothingIsLeft)
{
    MemoryStore store;
    store.failing = true;
    auto sealed = commands::seal_settings_secrets(settings, std::nullopt, store);
    EXPECT_TRUE(sealed.kept_in_clear);
    EXPECT_EQ(sealed.text, settings);
    EXPECT_EQ(sealed.failure, "No keyring answers");

    // A reference whose secret cannot be read gives an empty field, never the reference.
    store.failing = false;
    auto stored = commands::seal_settings_secrets(settings, std::nullopt, store).text;
    // Emptying the store imitates a keyring that has lost its entries while the document still
    // refers to them.
    store.items.clear();
    auto opened = commands::open_settings_secrets(stored, store);
    EXPECT_TRUE(opened.missing);
    auto document = Json::parse(opened.text);
    EXPECT_EQ(document["proxy"]["password"], "");
    EXPECT_EQ(document["clientCerts"][0]["passphrase"], "");
}

} // namespace
} // namespace lk
