/*
 * Runs the updater through the commands update_check, update_status and update_install against a
 * local HTTPS server, with real minisign signatures and an ordinary file as the program to
 * replace. A test calls start() to give the app its Updates state and publish() to put an
 * installer and its manifest on the server, then check() and settled(). The download goes on after
 * check() has returned, so its result, its events and the files on disk are judged only after
 * settled(). Tests that need other settings build their own app and configuration but share the
 * server and keys.
 */
#include <gtest/gtest.h>

#include "support/base64.h"
#include "testing/test_app.h"
#include "update_fixture.h"
#include "updater/self_update.h"
#include "updater/updates.h"

namespace lk {
namespace {

using testing::TestApp;

// What publish() puts on the server. The defaults describe a release that passes every check:
// signed over its own bytes, with its own version in the signed comment, and at 153600 bytes below
// the fixture's download limit.
struct Release {
    std::string version;
    std::optional<std::string> notes;
    bool legacy_signature = false;
    // Signs other bytes than those served. It takes precedence: legacy_signature is then not
    // looked at.
    bool bad_signature = false;
    // Goes in front of the installer's path in the manifest, so that the server treats that one
    // download differently.
    std::string url_prefix; // "/broken" or "/nolength"
    // The installer is filled up to this size; its first line is kept whole even if longer.
    std::size_t size = 150 * 1024;
    // The trusted comment signed with the installer; by default it names the version.
    std::optional<std::string> trusted_comment;
};

// One test's updater: a server folder, a key, a program file to replace.
class UpdaterTest : public ::testing::Test {
protected:
    // m_keys writes its files into m_dir, which is declared first and so exists by now.
    UpdaterTest() : m_app(TestApp::Setup::StatesOnly), m_keys(m_dir.path())
    {
        m_program = m_dir / "bin" / "larkspire";
        testing::write_file(m_program, "the running program");
    }

    // The Updates state with the stable manifest of this test's folder.
    void start(const std::string& manifest_path = "/case/latest.json")
    {
        // m_download_limit is copied here, so a test that changes it must do so before calling
        // start(). Manifests can be published later, because they are fetched only at a check.
        updater::UpdaterConfig config;
        config.stable_manifest_url = m_server.url(manifest_path);
        config.public_key = m_keys.public_key_setting();
        config.download_dir = m_dir / "updates";
        config.executable = m_program;
        config.current_version = "0.8.1";
        config.download_limit = m_download_limit;
        m_app.app().states().manage(std::make_shared<updater::Updates>(config));
    }

    // Publishes the release's installer and a manifest for it at the path.
    std::string publish(const std::string& manifest_path, const Release& release)
    {
        std::string name = "case/" + release.version + ".bin";
        std::string installer = "installer " + release.version + "\n";
        // The filler depends on the position, running through a to z, so lost or moved bytes
        // change the content.
        while (installer.size() < release.size)
            installer += static_cast<char>('a' + installer.size() % 26);
        auto file = m_server.root() / name;
        testing::write_file(file, installer);
        // The updater compares the version in this signed comment with the one in the manifest, so
        // the default has to name the release's own version.
        auto comment = release.trusted_comment.value_or("timestamp:1764547200\tversion:" + release.version);
        std::string signature;
        if (release.bad_signature) {
            // The key and the comment are the right ones and only the content differs, by one
            // byte, so a refusal can come only from the content.
            auto other = m_dir / "tampered.bin";
            testing::write_file(other, installer + "x");
            signature = m_keys.sign(other, comment);
        } else {
            signature = m_keys.sign(file, comment, release.legacy_signature);
        }
        Json manifest = {{"version", release.version}};
        if (release.notes)
            manifest["notes"] = *release.notes;
        manifest["pub_date"] = "2026-12-01T00:00:00Z";
        // Only the platform the tests run on gets an entry. With the prefix "/nolength" the
        // address path is /nolength/case/0.9.0.bin. The signature is the whole signature file in
        // base64, not just its signature line.
        manifest["platforms"] = {{updater::platform_key(),
            {{"url", m_server.url(release.url_prefix + "/" + name)}, {"signature", base64_encode(signature)}}}};
        // The leading '/' is cut off, because joining an absolute path to the root would replace
        // the root.
        testing::write_file(m_server.root() / manifest_path.substr(1), manifest.dump());
        return installer;
    }

    // Returns the status as the command answers it, which for a newer release is still
    // "downloading".
    Json check(bool beta)
    {
        auto outcome = m_app.call("update_check", Json {{"beta", beta}});
        EXPECT_TRUE(outcome.ok) << outcome.failure_text();
        return outcome.value;
    }

    Json status() { return m_app.call("update_status").value; }

    // Waits until the download has ended in "ready" or "error": every change of the
    // status is told to the page, so each look waits for the next event.
    Json settled()
    {
        for (;;) {
            // The events are counted before the status is read. A change that comes in between
            // makes the count larger already, so the wait below returns at once and cannot miss
            // it.
            auto seen = m_app.shell().events().size();
            auto now = status();
            if (now["state"] != "downloading" && now["state"] != "checking")
                return now;
            // After 20 s without a new event the current status is returned, so a stuck download
            // fails the test's comparison and does not hang it.
            if (!m_app.shell().wait_for_events(seen + 1, 20000))
                return status();
        }
    }

    std::vector<Json> status_events()
    {
        std::vector<Json> out;
        for (const auto& event : m_app.shell().events()) {
            if (event.name == "update-status")
                out.push_back(event.payload);
        }
        return out;
    }

    std::size_t downloads_left()
    {
        std::error_code error;
        std::size_t count = 0;
        // The error code makes a folder that does not exist count as empty, which is the case
        // before the first download.
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_dir / "updates", error))
            ++count;
        return count;
    }

    // Declared first and so destroyed last: the keys, the program file and the downloads all lie
    // in it.
    testing::TempDir m_dir;
    TestApp m_app;
    testing::UpdateServer m_server;
    testing::MinisignKeys m_keys;
    std::filesystem::path m_program;
    // 1 MiB, above the default release size; start() passes it on.
    std::uint64_t m_download_limit = 1024 * 1024;
};

TEST_F(UpdaterTest, NewerReleaseIsDownloadedVerifiedAndInstalled)
{
    start();
    auto installer = publish("/case/latest.json", {.version = "0.9.0", .notes = "Faster sends"});
    auto answer = check(false);
    // The answer already names the version at 0 percent, before the download has ended.
    EXPECT_EQ(answer, (Json {{"state", "downloading"}, {"version", "0.9.0"}, {"percent", 0}}));
    EXPECT_EQ(settled(), (Json {{"state", "ready"}, {"version", "0.9.0"}, {"notes", "Faster sends"}}));

    // checking, downloading 0, the progress steps, ready.
    auto events = status_events();
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events.front(), (Json {{"state", "checking"}}));
    EXPECT_EQ(events.back()["state"], "ready");
    int last = -1;
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        ASSERT_EQ(events[i]["state"], "downloading");
        int percent = events[i]["percent"].get<int>();
        // Event 1 is the fixed 0 and event 2 the first progress report, which may have any value.
        // Only from event 3 on does the rule of at least 5 points between reports hold, so last is
        // first set at event 2.
        if (i > 2) {
            EXPECT_GE(percent, last + 5) << "event " << i;
        }
        last = i > 1 ? percent : last;
        if (i == 1) {
            EXPECT_EQ(percent, 0);
        }
    }
    // Downloading and verifying must leave the program alone; only update_install replaces it.
    // Until then the one file in the folder is the release waiting to be installed.
    EXPECT_EQ(testing::read_file(m_program), "the running program");
    EXPECT_EQ(downloads_left(), 1u);

    // Checking again while ready fetches nothing.
    auto requests = m_server.requests().size();
    // The ready release stays as it is, and the request log shows that not even the manifest was
    // fetched again.
    EXPECT_EQ(check(false), status());
    EXPECT_EQ(m_server.requests().size(), requests);

    auto install = m_app.call("update_install");
    EXPECT_TRUE(install.ok) << install.failure_text();
    EXPECT_EQ(testing::read_file(m_program), installer);
    auto mode = std::filesystem::status(m_program).permissions();
    // write_file creates the program without the execute permission, so a set bit comes from the
    // install.
    EXPECT_NE(mode & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
    EXPECT_EQ(m_app.shell().restarts(), 1);
    EXPECT_EQ(downloads_left(), 0u);

    // A successful install uses up the download, so a second one finds nothing to install.
    auto again = m_app.call("update_install");
    EXPECT_EQ(again.failure_text(), "No update has been downloaded yet");
}

TEST_F(UpdaterTest, SameAndOlderVersionsAreUpToDate)
{
    start();
    // 0.8.1-rc.1 belongs here because a pre-release ranks below its release. Each round overwrites
    // the same manifest, and a check after "upToDate" fetches it again.
    for (const char* version : {"0.8.1", "0.8.0", "0.8.1-rc.1", "0.7.99"}) {
        publish("/case/latest.json", {.version = version});
        auto answer = check(false);
        EXPECT_EQ(answer["state"], "upToDate") << version << " " << answer.dump();
        // The time is in milliseconds; a value in seconds would be about a thousand times too
        // small to pass.
        EXPECT_GT(answer["checkedAt"].get<std::int64_t>(), 1700000000000) << version;
        EXPECT_EQ(status(), answer);
    }
    EXPECT_EQ(downloads_left(), 0u);
}

TEST_F(UpdaterTest, LegacySignaturesAreAccepted)
{
    start();
    // The signature is made without the pre-hash, and the updater has to accept both forms.
    publish("/case/latest.json", {.version = "0.9.1", .legacy_signature = true});
    check(false);
    EXPECT_EQ(settled()["state"], "ready");
}

TEST_F(UpdaterTest, BadSignatureIsRefusedAndNothingInstalled)
{
    start();
    publish("/case/latest.json", {.version = "0.9.0", .bad_signature = true});
    check(false);
    auto final = settled();
    EXPECT_EQ(final, (Json {{"state", "error"}, {"message", "The update's signature does not match its public key"}}));
    // The refused file is removed from the download folder, so an install has nothing to pick up.
    EXPECT_EQ(downloads_left(), 0u);
    EXPECT_EQ(m_app.call("update_install").failure_text(), "No update has been downloaded yet");
    EXPECT_EQ(testing::read_file(m_program), "the running program");
    EXPECT_EQ(m_app.shell().restarts(), 0);
}

TEST_F(UpdaterTest, BrokenDownloadIsAnError)
{
    start();
    publish("/case/latest.json", {.version = "0.9.0", .url_prefix = "/broken"});
    check(false);
    auto final = settled();
    EXPECT_EQ(final["state"], "error");
    // Only the start is compared, since the rest of the message describes the connection error in
    // detail.
    EXPECT_TRUE(final["message"].get<std::string>().starts_with("The update server cannot be reached: "))
        << final.dump();
    EXPECT_EQ(downloads_left(), 0u);
    EXPECT_EQ(testing::read_file(m_program), "the running program");

    // A failed download may be checked again: a missing installer is a status error.
    std::filesystem::remove(m_server.root() / "case/0.9.0.bin");
    publish("/case/latest.json", {.version = "0.9.0"});
    // publish() has just written the installer again, so it is removed once more. The manifest
    // stays and leads to a file the server does not have.
    std::filesystem::remove(m_server.root() / "case/0.9.0.bin");
    check(false);
    EXPECT_EQ(settled(), (Json {{"state", "error"}, {"message", "The update server answered with status 404"}}));
}

TEST_F(UpdaterTest, DownloadWithoutLengthReportsNoProgress)
{
    start();
    // The notes are only white space, so the ready status carries null in their place.
    publish("/case/latest.json", {.version = "0.9.0", .notes = " \n\t ", .url_prefix = "/nolength"});
    check(false);
    EXPECT_EQ(settled(), (Json {{"state", "ready"}, {"version", "0.9.0"}, {"notes", nullptr}}));
    auto events = status_events();
    // Without a length there is no percentage to report, which leaves checking, downloading at 0
    // and ready.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1], (Json {{"state", "downloading"}, {"version", "0.9.0"}, {"percent", 0}}));
}

// On the beta channel the higher of the two versions wins, so the release 0.9.0 beats
// 0.9.0-beta.2. A manifest that is missing, or whose version does not parse, drops out as long as
// the other one can be used; with both missing the check is an error. Off the beta channel the
// beta manifest is not even requested.
TEST_F(UpdaterTest, BetaChannelRules)
{
    struct Case {
        const char* name;
        std::optional<std::string> stable; // none: the stable manifest is missing
        std::optional<std::string> beta; // none: the beta manifest is missing
        bool beta_channel;
        std::string expected; // "upToDate", "error" or the version downloaded
    };
    const Case cases[] = {
        {"stable newer than its beta", "0.9.0", "0.9.0-beta.2", true, "0.9.0"},
        {"beta newer than stable", "0.8.2", "0.9.0-beta.1", true, "0.9.0-beta.1"},
        {"stable missing, beta newer", std::nullopt, "0.9.0-beta.1", true, "0.9.0-beta.1"},
        {"stable current, beta missing", "0.8.1", std::nullopt, true, "upToDate"},
        {"both missing", std::nullopt, std::nullopt, true, "error"},
        {"beta ignored off the beta channel", "0.8.1", "0.9.0-beta.1", false, "upToDate"},
        {"beta not a version", "0.8.2", "nightly", true, "0.8.2"},
        {"stable not a version", "latest", "0.9.0-beta.1", true, "0.9.0-beta.1"},
        {"beta older than running", "0.8.2", "0.8.0", true, "0.8.2"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has its own app and server folder, so neither a status nor a manifest of an
        // earlier row can affect it.
        TestApp app(TestApp::Setup::StatesOnly);
        // The folder takes the index before the increment and the download folder below the one
        // after it: the first row uses /beta0 and updates1.
        std::string folder = "/beta" + std::to_string(index++);
        auto stable_path = folder + "/latest.json";
        auto beta_path = folder + "/beta/latest.json";
        if (c.stable)
            publish(stable_path, {.version = *c.stable});
        if (c.beta)
            publish(beta_path, {.version = *c.beta});
        updater::UpdaterConfig config;
        config.stable_manifest_url = m_server.url(stable_path);
        config.public_key = m_keys.public_key_setting();
        config.download_dir = m_dir / ("updates" + std::to_string(index));
        config.executable = m_program;
        config.current_version = "0.8.1";
        app.app().states().manage(std::make_shared<updater::Updates>(config));

        // The server and its log serve all rows, so only the requests after this count belong to
        // this one.
        auto before = m_server.requests().size();
        auto answer = app.call("update_check", Json {{"beta", c.beta_channel}}).value;
        auto requests = m_server.requests();
        ASSERT_GE(requests.size(), before + 1);
        EXPECT_EQ(requests[before], stable_path);
        // The second request may also be the installer, whose download can have begun by now, so
        // the path is compared and not just the count.
        bool asked_beta = requests.size() > before + 1 && requests[before + 1] == beta_path;
        EXPECT_EQ(asked_beta, c.beta_channel);
        if (c.expected == "upToDate" || c.expected == "error") {
            EXPECT_EQ(answer["state"], c.expected) << answer.dump();
        } else {
            // The answer to the check already shows which version was chosen, so the row does not
            // wait for the download.
            EXPECT_EQ(answer["state"], "downloading") << answer.dump();
            EXPECT_EQ(answer["version"], c.expected);
        }
    }
}

TEST_F(UpdaterTest, AddressFailures)
{
    struct Case {
        std::string url;
        std::string message;
    };
    // Both addresses are refused with a status, not with a failed command. Only the start of the
    // message is compared, because the second one goes on with details of the bad address.
    const Case cases[] = {
        {"http://127.0.0.1:1/latest.json", "The update address must use https: http://127.0.0.1:1/latest.json"},
        {"https://exa mple/latest.json", "Bad update address: "},
    };
    for (const auto& c : cases) {
        TestApp app(TestApp::Setup::StatesOnly);
        updater::UpdaterConfig config;
        config.stable_manifest_url = c.url;
        config.public_key = m_keys.public_key_setting();
        config.download_dir = m_dir / "updates";
        config.current_version = "0.8.1";
        app.app().states().manage(std::make_shared<updater::Updates>(config));
        auto answer = app.call("update_check", Json {{"beta", false}}).value;
        EXPECT_EQ(answer["state"], "error");
        EXPECT_TRUE(answer["message"].get<std::string>().starts_with(c.message)) << answer.dump();
    }
}

TEST_F(UpdaterTest, FailedInstallKeepsTheReleaseForAnotherTry)
{
    start();
    publish("/case/latest.json", {.version = "0.9.0"});
    check(false);
    ASSERT_EQ(settled()["state"], "ready");
    // The program's folder is gone: the new file cannot be written beside it.
    std::filesystem::remove_all(m_dir / "bin");
    // The second attempt shows that a failure uses nothing up: the status stays "ready" and the
    // release can still be installed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto install = m_app.call("update_install");
        EXPECT_FALSE(install.ok);
        EXPECT_TRUE(install.failure_text().starts_with("The update cannot be installed: ")) << install.failure_text();
        EXPECT_EQ(status()["state"], "ready");
    }
    EXPECT_EQ(m_app.shell().restarts(), 0);
    // write_file also creates the missing folder, after which the same download installs without
    // another check.
    testing::write_file(m_program, "the running program");
    EXPECT_TRUE(m_app.call("update_install").ok);
    EXPECT_EQ(m_app.shell().restarts(), 1);
}

TEST_F(UpdaterTest, TamperedDownloadIsRefusedAtInstall)
{
    start();
    publish("/case/latest.json", {.version = "0.9.0"});
    check(false);
    ASSERT_EQ(settled()["state"], "ready");
    // The file was verified when it was downloaded but is changed afterwards, so the install has
    // to verify what is on disk at that moment.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir / "updates"))
        testing::write_file(entry.path(), "something else");
    auto install = m_app.call("update_install");
    EXPECT_EQ(install.failure_text(), "The update's signature does not match its public key");
    EXPECT_EQ(testing::read_file(m_program), "the running program");
}

// The manifest is not signed: only the version in the signed comment counts.
TEST_F(UpdaterTest, ReleaseSignedForAnotherVersionIsRefused)
{
    struct Case {
        const char* comment;
        const char* message;
    };
    // All rows have a signature that matches the installer, so only the comment can cause the
    // refusal. A comment with two versions counts as naming none, although the first is the right
    // one, and a pre-release of the same number is a different version.
    const Case cases[] = {
        {"version:0.5.0", "The update's signature is for version 0.5.0, not for the version 9.9.9 its manifest names"},
        {"timestamp:1764547200\tfile:9.9.9.bin", "The update's signature names no version"},
        {"version:9.9.9 version:0.5.0", "The update's signature names no version"},
        {"version:9.9.9-rc.1",
            "The update's signature is for version 9.9.9-rc.1, not for the version 9.9.9 its manifest names"},
    };
    start();
    // One updater handles all rows: a check is allowed again after an error, and each error has to
    // leave the download folder empty.
    for (const auto& c : cases) {
        publish("/case/latest.json", {.version = "9.9.9", .trusted_comment = c.comment});
        check(false);
        EXPECT_EQ(settled(), (Json {{"state", "error"}, {"message", c.message}})) << c.comment;
        EXPECT_EQ(downloads_left(), 0u) << c.comment;
        EXPECT_EQ(m_app.call("update_install").failure_text(), "No update has been downloaded yet");
    }
    EXPECT_EQ(testing::read_file(m_program), "the running program");
    EXPECT_EQ(m_app.shell().restarts(), 0);
}

TEST_F(UpdaterTest, DownloadOverTheLimitIsStopped)
{
    // Set before start(), which copies it; 64 * 1024 is the 65536 in the expected message.
    m_download_limit = 64 * 1024;
    start();
    // One round announces a length and the other does not, so the limit must also hold for bytes
    // counted as they arrive.
    for (const char* prefix : {"", "/nolength"}) {
        publish("/case/latest.json", {.version = "0.9.0", .url_prefix = prefix, .size = 300 * 1024});
        check(false);
        EXPECT_EQ(settled(), (Json {{"state", "error"}, {"message", "The update is larger than 65536 bytes"}}))
            << prefix;
        EXPECT_EQ(downloads_left(), 0u) << prefix;
    }
}

// The default setup already holds an Updates state, so no start() is needed, and the app has made
// no check by itself at this point.
TEST(Updater, StatusBeforeAnyCheckIsIdle)
{
    TestApp app;
    EXPECT_EQ(app.call("update_status").value, (Json {{"state", "idle"}}));
    EXPECT_EQ(app.call("update_install").failure_text(), "No update has been downloaded yet");
    // After this call the install reports the lock and no longer the missing download, so the two
    // failures stay distinguishable.
    app.app().states().get<updater::Updates>()->poison_downloaded();
    EXPECT_EQ(app.call("update_install").failure_text(), "The update state is locked");
}

} // namespace
} // namespace lk
