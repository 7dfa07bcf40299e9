/*
 * Checks where secrets end up on disk when settings and the vault are saved with kv_set and read
 * with kv_get. Each test starts its own app, saves through the commands, then searches the raw
 * database bytes or the stored row for what must or must not be there. The two suites need
 * opposite surroundings: Keyring needs a secret service that answers, NoKeyring needs none.
 * Without a keyring, settings stay as given while the vault is still sealed, with its key in a
 * file, and both cases raise a single notice.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "db/kv.h"
#include "platform/credential_store.h"
#include "testing/test_app.h"

namespace lk {
namespace {

// Holds two secrets, the proxy password and the key passphrase, spelled so that a search of the
// file bytes cannot hit them by chance. The answer is compared with this text as a string, so
// spacing and key order count.
constexpr const char* settings =
    R"({"language":"en","proxy":{"mode":"custom","url":"http://p:3128","username":"u","password":"pr0xy-S3cret",)"
    R"("bypass":""},"caFile":"","clientCerts":[{"host":"a.test","cert":"/c.pem","key":"/k.pem",)"
    R"("passphrase":"k3y-S3cret","enabled":true}]})";

std::string file_bytes(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
    // string, so a missing log file does no harm in stored_bytes.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Recent writes may still sit in SQLite's write-ahead log, so a search of the main file alone
// could miss a secret that is on disk.
std::string stored_bytes(testing::TestApp& app)
{
    auto db = app.dir().path() / "larkspire.db";
    return file_bytes(db) + file_bytes(db.string() + "-wal");
}

// Against a real gnome-keyring on a private session bus.
TEST(Keyring, SettingsSecretsLiveInTheKeyringAndReadBackAsWritten)
{
    testing::TestApp app;
    ASSERT_TRUE(app.call("kv_set", {{"key", "settings"}, {"value", settings}}).ok);
    auto bytes = stored_bytes(app);
    EXPECT_EQ(bytes.find("pr0xy-S3cret"), std::string::npos);
    EXPECT_EQ(bytes.find("k3y-S3cret"), std::string::npos);
    // The stored document holds an object with a "keyring" key where the secret was.
    EXPECT_NE(bytes.find("\"keyring\""), std::string::npos);

    auto read = app.call("kv_get", {{"key", "settings"}});
    ASSERT_TRUE(read.ok) << read.failure_text();
    EXPECT_EQ(read.value, settings);
    EXPECT_TRUE(app.shell().events().empty());

    // The store itself, as the next user of it will see it.
    auto store = platform::make_secret_service_store("dev.larkspire.Larkspire.Test");
    ASSERT_TRUE(store->store("one", "Larkspire test", "value").ok());
    // A missing entry is a successful lookup with no value, and removing it again also succeeds,
    // so neither counts as a keyring failure.
    EXPECT_EQ(store->lookup("one").value(), std::optional<std::string>("value"));
    ASSERT_TRUE(store->remove("one").ok());
    EXPECT_EQ(store->lookup("one").value(), std::nullopt);
    EXPECT_TRUE(store->remove("one").ok());

    // Emptied secrets leave the keyring too.
    auto emptied = Json::parse(settings);
    emptied["proxy"]["password"] = "";
    emptied["clientCerts"] = Json::array();
    ASSERT_TRUE(app.call("kv_set", {{"key", "settings"}, {"value", emptied.dump()}}).ok);
    EXPECT_EQ(app.call("kv_get", {{"key", "settings"}}).value, emptied.dump());
}

// No keyring answers: the document is kept as given, and the page is told once.
TEST(NoKeyring, SecretsStayInTheClearWithANotice)
{
    testing::TestApp app;
    // The save runs twice so that the single event expected below proves the notice is not
    // repeated.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(app.call("kv_set", {{"key", "settings"}, {"value", settings}}).ok);
    EXPECT_EQ(app.call("kv_get", {{"key", "settings"}}).value, settings);
    auto events = app.shell().events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "keyring-unavailable");
    EXPECT_TRUE(events[0].payload["message"].get<std::string>().starts_with(
        "No keyring answers, so the proxy password and the key passphrases stay in Larkspire's database in the clear."))
        << events[0].payload.dump();
}

constexpr const char* vault = R"({"api":"v4ult-S3cret-one","db":"v4ult-S3cret-two"})";

// Reads the row beneath the commands, so the sealed form is seen and not the opened one. A missing
// row gives an empty string. The lock ends with the function, before the caller runs its next
// command.
std::string stored_vault(testing::TestApp& app)
{
    auto guard = app.db()->lock();
    return db::read_kv(guard.value().connection(), "vault").value().value_or("");
}

// The vault's key in the real keyring: the file holds the secrets nowhere in the clear.
TEST(Keyring, TheVaultIsSealedWithAKeyInTheKeyring)
{
    testing::TestApp app;
    // The second save replaces a vault that is already sealed.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(app.call("kv_set", {{"key", "vault"}, {"value", vault}}).ok);
    EXPECT_EQ(stored_bytes(app).find("v4ult-S3cret"), std::string::npos);
    // The prefix tells where the key is kept: "keyring" here, "file" when no keyring answers.
    EXPECT_TRUE(stored_vault(app).starts_with("lk-sealed:1:keyring:"));
    EXPECT_FALSE(std::filesystem::exists(app.dir().path() / "vault.key"));
    auto read = app.call("kv_get", {{"key", "vault"}});
    ASSERT_TRUE(read.ok) << read.failure_text();
    EXPECT_EQ(read.value, vault);
    EXPECT_TRUE(app.shell().events().empty());
}

// A vault an older version kept in the clear reads as it was and is sealed on the way.
TEST(Keyring, AVaultInTheClearIsSealedWhenRead)
{
    testing::TestApp app;
    {
        // The inner scope gives the lock back before kv_get works on the same database.
        auto guard = app.db()->lock();
        ASSERT_TRUE(db::write_kv(guard.value().connection(), "vault", vault).ok());
    }
    EXPECT_EQ(app.call("kv_get", {{"key", "vault"}}).value, vault);
    // The read itself rewrote the row, so the second read below has to open the sealed form.
    EXPECT_TRUE(stored_vault(app).starts_with("lk-sealed:1:keyring:"));
    EXPECT_EQ(app.call("kv_get", {{"key", "vault"}}).value, vault);
}

// No keyring: the key goes to a private file beside the database, and the page is told once.
TEST(NoKeyring, TheVaultIsSealedWithAPrivateKeyFileAndANotice)
{
    testing::TestApp app;
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(app.call("kv_set", {{"key", "vault"}, {"value", vault}}).ok);
    EXPECT_EQ(stored_bytes(app).find("v4ult-S3cret"), std::string::npos);
    EXPECT_TRUE(stored_vault(app).starts_with("lk-sealed:1:file:"));
    EXPECT_EQ(app.call("kv_get", {{"key", "vault"}}).value, vault);
    auto key_file = app.dir().path() / "vault.key";
    // The mask drops bits outside the usual permissions, so the comparison demands exactly read
    // and write for the owner and nothing for group or others.
    EXPECT_EQ(std::filesystem::status(key_file).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    auto events = app.shell().events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "keyring-unavailable");
    EXPECT_TRUE(events[0].payload["message"].get<std::string>().starts_with(
        "No keyring answers, so the vault's key is kept in the file " + key_file.string() + ", readable only by you."))
        << events[0].payload.dump();
}

} // namespace
} // namespace lk
