/*
 * Runs the load test commands through a whole application against local servers. The fixture first
 * creates a collection, because a plan's target names one, and redirects the temporary folder
 * before the application exists. `start` and `wait_for_end` share one channel number: a run is
 * started, its messages are read up to the end message, and the stored result is compared with
 * what the server received. The one test without the fixture checks what an application does at
 * its start with a leftover CA file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "http/test_servers.h"
#include "support/uuid.h"
#include "testing/test_app.h"

namespace lk::load {
namespace {

namespace fs = std::filesystem;

// A temporary folder of the test's own, so the CA files of runs in tests beside
// it are not counted as this test's.
class PrivateTempFolder {
public:
    // The path is built while TMPDIR still has its old value, so the new folder lies inside the
    // previous temporary folder; the uuid keeps tests that run side by side apart.
    PrivateTempFolder() : m_path(fs::temp_directory_path() / ("load-commands-" + new_uuid_v4()))
    {
        // `getenv` gives null for an unset variable. The optional keeps that apart from a variable
        // set to an empty text, so the destructor can put back either state.
        if (const char* previous = std::getenv("TMPDIR"))
            m_previous = previous;
        // The folder must exist before TMPDIR names it, because `temp_directory_path` fails on a
        // path that is not a folder.
        fs::create_directory(m_path);
        ::setenv("TMPDIR", m_path.c_str(), 1);
    }
    ~PrivateTempFolder()
    {
        if (m_previous)
            ::setenv("TMPDIR", m_previous->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        // With an error code a file system failure is reported instead of thrown; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    // A copy would restore TMPDIR and delete the folder while the first object still relies on
    // both.
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

private:
    fs::path m_path;
    std::optional<std::string> m_previous;
};

// The CA files of running load tests in the temporary folder.
std::vector<fs::path> run_ca_files()
{
    std::vector<fs::path> files;
    // The temporary folder is looked up at each call, so the result follows TMPDIR: inside a
    // fixture test only the private folder is searched.
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        if (entry.path().filename().string().starts_with("larkspire-load-"))
            files.push_back(entry.path());
    return files;
}

// The files of `now` that `before` did not hold (other tests' runs may add theirs).
std::vector<fs::path> added_files(const std::vector<fs::path>& before, const std::vector<fs::path>& now)
{
    std::vector<fs::path> added;
    // Directory order is unspecified, so each file is searched for in `before` instead of
    // comparing the two lists in step.
    for (const auto& file : now)
        if (std::find(before.begin(), before.end(), file) == before.end())
            added.push_back(file);
    return added;
}

// Waits, within 10 s, until none of the files exists.
bool files_go(const std::vector<fs::path>& files)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // An empty list ends the loop at once with true, so a caller must first make sure that it has
    // files to wait for.
    while (std::any_of(files.begin(), files.end(), [](const fs::path& file) { return fs::exists(file); })) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

using testing::CallOutcome;

class LoadCommands : public ::testing::Test {
protected:
    // `start` hands this number to the run and `wait_for_end` listens on it; both must use the
    // same one.
    static constexpr std::uint64_t channel = 9;

    void SetUp() override
    {
        // A failed assertion here keeps the test body from running, so tests can rely on
        // `collection` holding an id.
        auto created = app.call("create_collection", {{"name", "Shop"}, {"data", nullptr}});
        ASSERT_TRUE(created.ok) << created.failure_text();
        collection = created.value["id"].get<std::string>();
    }

    // Builds a plan with a level load: `plan("run-1", 2, 1200)` gives the points (0, 2) and (1200,
    // 2), so two users for 1.2 s. The id and the path go into the JSON text unescaped and must not
    // hold quotes or backslashes.
    Json plan(const std::string& id, double users, double length_ms, const std::string& path = "/")
    {
        return Json::parse(R"({"id":")" + id + R"(","model":"users","points":[[0,)" + std::to_string(users) + "],[" +
            std::to_string(length_ms) + "," + std::to_string(users) + R"(]],"target":{"collectionId":")" + collection +
            R"(","folderId":null},"meta":{"name":"smoke"},"requests":[{"name":"home","method":"GET",)" + R"("url":")" +
            server.base_url() + path + R"(","body":{"kind":"none"}}]})");
    }

    // Without a second argument the command gets a null `scheduleId`, which is how a run started
    // by hand looks to it.
    CallOutcome start(Json plan, Json schedule = nullptr)
    {
        return app.call(
            "load_start", {{"plan", std::move(plan)}, {"scheduleId", schedule}, {"onEvent", {{"channel", channel}}}});
    }

    // Waits for the end message and answers every message the run sent.
    std::vector<Json> wait_for_end()
    {
        // `seen` is the number of messages to wait for. After a look at 3 messages without an end,
        // the loop raises it to 4, so the next wait returns only when something new has come. The
        // time limit applies to each wait, not to the whole run.
        for (std::size_t seen = 1;; ++seen) {
            // A wait that runs out gives an empty list, so callers check for that before they call
            // `back()`.
            if (!app.shell().wait_for_channel(channel, seen, 30000))
                return {};
            auto messages = app.shell().channel_messages(channel);
            if (messages.back()["kind"] == "end")
                return messages;
            seen = messages.size();
        }
    }

    // Members are built in this order and destroyed in reverse: TMPDIR is redirected before the
    // application starts, and the application is gone before its server and its temporary folder
    // are.
    PrivateTempFolder temp_folder;
    testing::RecordingServer server;
    testing::TestApp app;
    std::string collection;
};

TEST_F(LoadCommands, ARunTicksEndsAndIsStoredForItsTarget)
{
    auto started = start(plan("run-1", 2, 1200));
    ASSERT_TRUE(started.ok) << started.failure_text();
    EXPECT_TRUE(started.value.is_null());
    auto messages = wait_for_end();
    // A run of 1.2 s passes the end of its first second, so there is at least one tick before the
    // end message.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0]["kind"], "tick");
    EXPECT_EQ(messages[0]["second"], 1);
    EXPECT_EQ(messages[0]["requests"].size(), 1u);
    const Json& end = messages.back();
    EXPECT_EQ(end["reason"], "done");
    EXPECT_FALSE(end.contains("saveError")) << end.dump();

    auto listed = app.call("load_runs_list", {{"collectionId", collection}, {"folderId", nullptr}});
    ASSERT_TRUE(listed.ok) << listed.failure_text();
    ASSERT_EQ(listed.value.size(), 1u);
    EXPECT_EQ(listed.value[0]["id"], "run-1");
    EXPECT_EQ(listed.value[0]["meta"], Json::parse(R"({"name":"smoke"})"));
    EXPECT_EQ(listed.value[0]["result"]["end"]["reason"], "done");
    // The stored count is held against the server's own tally, so a request that was counted twice
    // or lost would show.
    auto sent = listed.value[0]["result"]["total"]["count"].get<std::size_t>();
    EXPECT_EQ(sent, server.take().size());

    auto points = app.call("load_run_points", {{"id", "run-1"}});
    ASSERT_TRUE(points.ok) << points.failure_text();
    ASSERT_TRUE(points.value.is_array());
    EXPECT_EQ(points.value[0]["second"], 1);

    // The whole run counted again from its kept seconds gives its own totals.
    auto window = app.call("load_window", {{"id", "run-1"}, {"from", 0}, {"to", 1000}});
    ASSERT_TRUE(window.ok) << window.failure_text();
    EXPECT_EQ(window.value["total"], listed.value[0]["result"]["total"]);
    EXPECT_EQ(window.value["totals"], listed.value[0]["result"]["totals"]);
    // A window whose end lies before its start is accepted and counts nothing, yet it still has
    // one entry for the plan's single request. A negative start, in contrast, is refused.
    auto empty = app.call("load_window", {{"id", "run-1"}, {"from", 5}, {"to", 2}});
    EXPECT_EQ(empty.value["total"]["count"], 0);
    EXPECT_EQ(empty.value["totals"].size(), 1u);
    EXPECT_FALSE(app.call("load_window", {{"id", "run-1"}, {"from", -1}, {"to", 2}}).ok);

    ASSERT_TRUE(app.call("load_run_delete", {{"id", "run-1"}}).ok);
    EXPECT_EQ(app.call("load_run_points", {{"id", "run-1"}}).failure_text(), "Not found: load test run-1");
    // A deleted run is not counted from memory either.
    EXPECT_EQ(app.call("load_window", {{"id", "run-1"}, {"from", 0}, {"to", 9}}).failure_text(),
        "Not found: load test run-1");
}

TEST_F(LoadCommands, ARateRunOverTwoCrewsSendsEveryArrivalOnce)
{
    // The users' plan serves as a base, and its model and points are replaced. 40 arrivals a
    // second over 1000 ms make 40 arrivals of one request each, so both the server and the stored
    // total must show 40. Crews that did not split the arrivals between them would send more.
    Json rate = plan("run-3", 1, 1000);
    rate["model"] = "rate";
    rate["maxUsers"] = 160; // two crews
    rate["points"] = Json::parse("[[0,40],[1000,40]]");
    auto started = start(rate);
    ASSERT_TRUE(started.ok) << started.failure_text();
    auto messages = wait_for_end();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back()["reason"], "done") << messages.back().dump();
    EXPECT_EQ(server.take().size(), 40u);
    auto listed = app.call("load_runs_list", {{"collectionId", collection}, {"folderId", nullptr}});
    ASSERT_EQ(listed.value.size(), 1u);
    EXPECT_EQ(listed.value[0]["result"]["total"]["count"], 40);
}

TEST_F(LoadCommands, AStopEndsTheRunAndARunningIdIsRefused)
{
    // The files are listed before the start, so that what is added afterwards can be put down to
    // this run.
    auto before = run_ca_files();
    // Ten minutes of load: within this test the run ends only because it is stopped.
    ASSERT_TRUE(start(plan("run-2", 1, 600000)).ok);
    auto files = added_files(before, run_ca_files());
    ASSERT_FALSE(files.empty());
    // The comparison is exact: read and write for the owner and no other bit, so an executable
    // file would fail as well.
    for (const auto& file : files)
        if (fs::status(file).permissions() != (fs::perms::owner_read | fs::perms::owner_write))
            ADD_FAILURE() << file << " is readable by others";
    // Another program starting keeps the file of a running run.
    std::make_unique<testing::TestApp>().reset();
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const fs::path& file) { return fs::exists(file); }));
    // The same id is refused while its run is active, and the refusal must leave the first run
    // untouched, since the steps below still wait for its messages.
    auto again = start(plan("run-2", 1, 600000));
    EXPECT_EQ(again.failure_text(), "The load test run-2 is already running");
    ASSERT_TRUE(app.shell().wait_for_channel(channel, 1, 30000)); // a first tick: the run is under way
    ASSERT_TRUE(app.call("load_stop", {{"id", "run-2"}}).ok);
    auto messages = wait_for_end();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back()["reason"], "stopped");
    // A stop by command gives only a reason; a `message` would suggest that something went wrong.
    EXPECT_FALSE(messages.back().contains("message"));
    // The file may outlive the end message for a moment, hence a wait instead of a single look.
    EXPECT_TRUE(files_go(files)) << "the run's CA file stays after its end";
    // Ended, the id may run again; a stop of an unknown id does nothing.
    EXPECT_TRUE(app.call("load_stop", {{"id", "nothing"}}).ok);
}

TEST_F(LoadCommands, KeptErrorSamplesHideTheUsersSecrets)
{
    // Secrets come from two places, the stored vault and a variable marked as secret. The variable
    // `host` carries no such mark, so its value must stay readable in the sample.
    ASSERT_TRUE(app.call("kv_set", {{"key", "vault"}, {"value", R"({"token":"vault-s3cret"})"}}).ok);
    auto environment = app.call("create_environment",
        {{"name", "Prod"}, {"variables", Json::parse(R"([{"key":"pw","value":"env-s3cret","enabled":true,"secret":true},
            {"key":"host","value":"plain-value","enabled":true}])")}});
    ASSERT_TRUE(environment.ok) << environment.failure_text();
    // The server answers with status 500 and repeats the values in a header and in the body, the
    // two parts of an answer that an error sample keeps.
    testing::TestServer leaky(
        testing::http_router({{"/", [](const testing::PeerRequest&, testing::PeerConnection& c) {
                                   c.write(testing::http_response(500, "Oops", {{"X-Echo", "token=vault-s3cret"}},
                                       "pw env-s3cret, token vault-s3cret, host plain-value"));
                               }}}));
    Json failing = plan("run-4", 1, 600);
    failing["requests"][0]["url"] = leaky.url("/");
    ASSERT_TRUE(start(failing).ok);
    auto messages = wait_for_end();
    ASSERT_FALSE(messages.empty());
    auto listed = app.call("load_runs_list", {{"collectionId", collection}, {"folderId", nullptr}});
    ASSERT_EQ(listed.value.size(), 1u);
    const Json& sample = listed.value[0]["result"]["errors"][0]["sample"];
    EXPECT_EQ(sample["body"], "pw [secret], token [secret], host plain-value");
    std::string headers = sample["headers"].dump();
    EXPECT_NE(headers.find("token=[secret]"), std::string::npos) << headers;
    // Both secret values share the searched ending, so one search covers them. Every message
    // counts here, ticks included, because hiding the values only in the stored result would still
    // show them on the channel.
    for (const auto& message : messages)
        EXPECT_EQ(message.dump().find("s3cret"), std::string::npos) << message.dump();
}

// Building an application is all it takes; no load test is started. The file has to be there
// before that, so this test does without the fixture, whose application already exists when a test
// body begins.
TEST(LoadRunFiles, AStartRemovesTheCaFilesNoRunHolds)
{
    auto orphan = fs::temp_directory_path() / "larkspire-load-00000000-0000-4000-8000-000000000000.pem";
    std::ofstream(orphan) << "left by a crash";
    // The file is dated back five minutes, so it does not look like one that another program has
    // just written.
    fs::last_write_time(orphan, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    testing::TestApp app;
    EXPECT_FALSE(fs::exists(orphan));
}

TEST_F(LoadCommands, StartsAreRefusedBeforeAnythingRuns)
{
    // `Users` with a capital is not a known model, so the command fails while reading its
    // arguments, and the text names the argument `plan`.
    auto bad = start(Json::parse(R"({"id":"x","model":"Users","points":[],"requests":[]})"));
    ASSERT_FALSE(bad.ok);
    EXPECT_NE(bad.failure_text().find("plan"), std::string::npos) << bad.failure_text();
    // This plan has two faults, no target and no requests. The refusal names the target, which
    // shows that for a scheduled run the target is checked first.
    Json no_target = plan("x", 1, 1000);
    no_target.erase("target");
    no_target["requests"] = Json::array();
    EXPECT_EQ(start(no_target, "schedule-1").failure_text(), "A scheduled load test needs a target");
    EXPECT_EQ(start(plan("x", 1, 1000), "schedule-1").failure_text(), "The load test schedule is no longer available.");
    // A length of zero gets the same text as one that is too long.
    EXPECT_EQ(start(plan("x", 1, 0)).failure_text(), "A load test lasts up to a day");
    // A refused start leaves no trace: no message on the channel and no stored run.
    EXPECT_TRUE(app.shell().channel_messages(channel).empty());
    auto listed = app.call("load_runs_list", {{"collectionId", collection}, {"folderId", nullptr}});
    EXPECT_TRUE(listed.value.empty());
}

} // namespace
} // namespace lk::load
