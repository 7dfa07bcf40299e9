/*
 * Runs the app's Postman commands end to end: the app calls a fake service whose address it takes
 * from an environment variable. The listing command walks account, workspaces and their globals.
 * The import command downloads the picks one after another, sends progress events and answers with
 * a report, or with a merge that import_apply completes. Failed picks do not fail the command;
 * they end up in the report's skipped list. Tests that must act during a download run the import
 * on a second thread and use the fake's hold to time their step.
 */
#include <cstdlib>
#include <future>

#include <gtest/gtest.h>

#include "postman_api/fake_postman.h"
#include "testing/test_app.h"

namespace lk {
namespace {

using testing::FakePostman;
using testing::TestApp;

// Builds a download as the service wraps it, with one GET request inside. The _postman_id is what
// a later import or listing uses to recognise the collection.
std::string collection_answer(const std::string& id, const std::string& name)
{
    Json collection {{"info",
                         {{"_postman_id", id}, {"name", name},
                             {"schema", "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}}},
        {"item",
            Json::array(
                {Json {{"name", "ping"}, {"request", {{"method", "GET"}, {"url", "https://example.test/ping"}}}}})}};
    return Json {{"collection", collection}}.dump();
}

std::string environment_answer(const std::string& id, const std::string& name)
{
    Json environment {{"id", id}, {"name", name},
        {"values", Json::array({Json {{"key", "host"}, {"value", "example.test"}, {"enabled", true}}})}};
    return Json {{"environment", environment}}.dump();
}

// The name is a label for progress events and skipped entries. An imported collection takes its
// name from the download, so "Team › Alpha API" is stored as "Alpha API".
Json pick(const std::string& kind, const std::string& uid, const std::string& name)
{
    return Json {{"kind", kind}, {"uid", uid}, {"name", name}};
}

std::vector<std::string> names_of(const Json& list)
{
    std::vector<std::string> names;
    for (const auto& entry : list)
        names.push_back(entry["name"].get<std::string>());
    return names;
}

// Keeps the order of the report, since the tests also check where the failed picks stand.
std::vector<std::pair<std::string, std::string>> skipped_of(const Json& report)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& entry : report["skipped"])
        out.emplace_back(entry["source"].get<std::string>(), entry["reason"].get<std::string>());
    return out;
}

// The shell records events of every kind, so the other names are filtered out first.
std::vector<Json> progress_events(TestApp& app)
{
    std::vector<Json> out;
    for (const auto& event : app.shell().events()) {
        if (event.name == "postman-import")
            out.push_back(event.payload);
    }
    return out;
}

std::size_t count_collections(TestApp& app)
{
    // The guard stays in scope through the query, so the connection is held until the count has
    // been read.
    auto guard = app.db()->lock();
    auto statement = db::Statement::prepare(guard.value().connection(), "SELECT COUNT(*) FROM collections");
    // step must have moved to a row before a column can be read, and COUNT gives exactly one row
    // even for an empty table.
    EXPECT_TRUE(statement.value().step().value());
    return static_cast<std::size_t>(statement.value().int64(0));
}

// A fake service that the app's client talks to.
class PostmanApiCommands : public ::testing::Test {
protected:
    // The app already exists at this point, so the address has to be read when a command runs. The
    // two extra slashes check that they are cut off, as the recorded targets would otherwise start
    // with them.
    void SetUp() override { ::setenv("LARKSPIRE_POSTMAN_API", (fake.base() + "//").c_str(), 1); }
    void TearDown() override { ::unsetenv("LARKSPIRE_POSTMAN_API"); }

    Json import(const Json& picks)
    {
        // The key is padded on purpose. Tests that look at the header expect it trimmed.
        auto outcome = app.call("postman_import", Json {{"key", " PMAK-key "}, {"picks", picks}});
        EXPECT_TRUE(outcome.ok) << outcome.failure_text();
        return outcome.value;
    }

    // Declared before the app and therefore destroyed after it, so the service outlives its
    // client.
    FakePostman fake;
    TestApp app;
};

TEST_F(PostmanApiCommands, TheListingShowsWorkspacesSortedItemsAndWhatWasImported)
{
    // Two stored items give the listing something to mark as imported.
    ASSERT_TRUE(app.call("import_text", Json {{"text", collection_answer("c-stored", "Stored")}}).ok);
    ASSERT_TRUE(app.call("import_text", Json {{"text", environment_answer("e-stored", "Stored env")}}).ok);
    // The blank fullName is passed over in favour of username, which is then shown untrimmed as "
    // ada ".
    fake.answer_json("/me", R"({"user":{"fullName":"   ","username":" ada ","email":"ada@example.test"}})");
    // An entry that is no object, has no id or has an id with a slash is left out without an
    // error, and no request is made for it.
    fake.answer_json("/workspaces", R"({"workspaces":[
        {"id":"w1","name":"Listed name","type":"team"},
        "a plain string",
        {"name":"no id"},
        {"id":"w/../me","name":"not an id"},
        {"id":"w2","name":"Gone"},
        {"id":"w3","name":"  Locked globals  "}]})");
    // The name from this answer replaces the listed one, but the type does not: w1 stays "team".
    // For w3 it is the reverse, as the list has no type and the detail has no name. An item
    // without a uid uses its id, and without a name it shows that uid. Items with neither id nor
    // uid are dropped.
    fake.answer_json("/workspaces/w1", R"({"workspace":{"name":" Team space ","type":"personal",
        "collections":[
            {"id":"c-beta","uid":"u-beta","name":"beta"},
            {"id":"c-stored","uid":"u-stored","name":"Alpha"},
            {"uid":"c-stored","name":"alpha"},
            {"id":"c-id-only"},
            {"name":"neither"},
            "text"],
        "environments":[{"id":"e-stored","uid":"u-env","name":"Stored env"}]}})");
    fake.answer_json("/workspaces/w1/global-variables", R"({"values":[{"key":"a"},{"key":"b"}]})");
    // A workspace that is gone disappears from the listing, and its globals are not requested.
    fake.answer_json("/workspaces/w2", R"({"error":{"message":"gone"}})", 404);
    fake.answer_json("/workspaces/w3", R"({"workspace":{"type":"private"}})");
    // Refused globals count as 0 and leave the workspace in the list.
    fake.answer_json("/workspaces/w3/global-variables", "{}", 403);

    auto outcome = app.call("postman_account", Json {{"key", "PMAK-key"}});
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    // Items sort without regard to case, so Alpha and alpha come before beta. The imported mark
    // follows the id and not the uid: the entry whose uid happens to be c-stored has no id and
    // stays false.
    Json expected = Json::parse(R"({"user":" ada ","workspaces":[
        {"id":"w1","name":"Team space","kind":"team",
         "collections":[
            {"uid":"u-stored","name":"Alpha","imported":true},
            {"uid":"c-stored","name":"alpha","imported":false},
            {"uid":"u-beta","name":"beta","imported":false},
            {"uid":"c-id-only","name":"c-id-only","imported":false}],
         "environments":[{"uid":"u-env","name":"Stored env","imported":true}],
         "globals":2},
        {"id":"w3","name":"Locked globals","kind":"private","collections":[],"environments":[],"globals":0}]})");
    EXPECT_EQ(outcome.value, expected) << outcome.value.dump(2);
    EXPECT_EQ(fake.targets(),
        (std::vector<std::string> {"/me", "/workspaces", "/workspaces/w1", "/workspaces/w1/global-variables",
            "/workspaces/w2", "/workspaces/w3", "/workspaces/w3/global-variables"}));
}

TEST_F(PostmanApiCommands, TheListingStopsAtFailuresThatHalt)
{
    struct Case {
        std::string failing;
        int status;
        std::string message;
    };
    // A 404 for the list itself ends the command, although a 404 for one workspace is merely
    // skipped. The last case sends no Retry-After, so its message has no waiting time.
    const std::vector<Case> cases {
        {"/me", 401,
            "Postman did not accept the API key. Check it, or create a new one in Postman: Settings → API keys."},
        {"/workspaces", 404, "Not found in Postman: it may have been deleted or moved."},
        {"/workspaces/w1", 500, "The Postman API answered 500. Try again later."},
        {"/workspaces/w1/global-variables", 429, "Postman's API limit is reached."},
    };
    for (const auto& c : cases) {
        // All four answers are reset to good ones before one is replaced, so a failure from the
        // previous case cannot stop the walk early.
        fake.answer_json("/me", R"({"user":{"fullName":"Ada"}})");
        fake.answer_json("/workspaces", R"({"workspaces":[{"id":"w1"}]})");
        fake.answer_json("/workspaces/w1", R"({"workspace":{}})");
        fake.answer_json("/workspaces/w1/global-variables", R"({"values":[]})");
        fake.answer_json(c.failing, "{}", c.status);
        auto outcome = app.call("postman_account", Json {{"key", "PMAK-key"}});
        ASSERT_FALSE(outcome.ok) << c.failing;
        EXPECT_EQ(outcome.failure_text(), c.message);
    }
    auto refused = app.call("postman_account", Json {{"key", "two words"}});
    EXPECT_EQ(refused.failure_text(), "The API key has spaces or line breaks in it. Copy it from Postman again.");
    // The failing call moves one step further in each case, so the cases make 1, 2, 3 and 4 calls,
    // ten in total.
    EXPECT_EQ(fake.targets().size(), 1u + 2u + 3u + 4u) << "a refused key makes no call";
}

TEST_F(PostmanApiCommands, TheImportTakesWhatDownloadsAndReportsTheRest)
{
    fake.answer_json("/collections/u-a", collection_answer("c-a", "Alpha API"));
    fake.answer_json("/environments/u-b", "{}", 404);
    fake.answer_json("/collections/u-c", collection_answer("c-c", "Gamma API"));
    fake.answer_json("/workspaces/w1/global-variables", R"({"other":true})");
    // Seven picks become six: the second u-a is dropped without a report entry, although its label
    // differs. The pick written as an array is read by position and is as valid as an object. The
    // slash and the capitalised kind each spoil just their own pick.
    Json picks = Json::array({pick("collection", "u-a", "Team › Alpha API"), pick("environment", "u-b", "Team › B"),
        pick("collection", "u-a", "Team › Alpha again"), pick("collection", "u/../me", "Team › Slash"),
        pick("Collection", "u-c", "Team › Capital"), Json::array({"collection", "u-c", "Team › Gamma API"}),
        pick("globals", "w1", "Team › Globals")});
    Json answer = import(picks);
    ASSERT_TRUE(answer.contains("report")) << answer.dump(2);
    const Json& report = answer["report"];
    EXPECT_EQ(names_of(report["collections"]), (std::vector<std::string> {"Alpha API", "Gamma API"}));
    // The globals arrive as an environment even though their answer has no values.
    EXPECT_EQ(report["environments"].size(), 1u) << "the globals";
    EXPECT_EQ(report["environments"][0]["isGlobal"], true);
    auto skipped = skipped_of(report);
    // The tail below steps back three from the end, which needs at least three entries. Entries of
    // the import itself may stand before it.
    ASSERT_GE(skipped.size(), 3u);
    std::vector<std::pair<std::string, std::string>> tail(skipped.end() - 3, skipped.end());
    EXPECT_EQ(tail,
        (std::vector<std::pair<std::string, std::string>> {
            {"Team › B", "Not found in Postman: it may have been deleted or moved."},
            {"Team › Slash", "Not a Postman id."}, {"Team › Capital", "Unknown kind of item."}}));
    // The duplicate, the bad id and the unknown kind cause no request.
    EXPECT_EQ(fake.targets(),
        (std::vector<std::string> {
            "/collections/u-a", "/environments/u-b", "/collections/u-c", "/workspaces/w1/global-variables"}));
    std::vector<Json> events = progress_events(app);
    // One event precedes each of the six picks and one closes the import. Picks refused without a
    // download are counted too, which puts Slash at done 2.
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events.front(), (Json {{"done", 0}, {"total", 6}, {"name", "Team › Alpha API"}}));
    EXPECT_EQ(events[2], (Json {{"done", 2}, {"total", 6}, {"name", "Team › Slash"}}));
    EXPECT_EQ(events.back(), (Json {{"done", 6}, {"total", 6}, {"name", ""}}));
    for (const auto& request : fake.requests())
        EXPECT_EQ(request.header("X-Api-Key"), "PMAK-key");
}

TEST_F(PostmanApiCommands, AFailureThatHaltsLeavesTheRestNotDownloaded)
{
    fake.answer_json("/collections/u-a", collection_answer("c-a", "Alpha API"));
    // The rate limit halts the import, so C and D are never requested. What arrived before it is
    // still imported.
    fake.answer("/collections/u-b", {429, "", {{"Retry-After", "12"}}, std::nullopt});
    Json picks = Json::array({pick("collection", "u-a", "A"), pick("collection", "u-b", "B"),
        pick("collection", "u-c", "C"), pick("environment", "u-d", "D")});
    Json answer = import(picks);
    const Json& report = answer["report"];
    EXPECT_EQ(names_of(report["collections"]), std::vector<std::string> {"Alpha API"});
    const std::string stopped = "Not downloaded: the import stopped at the error above.";
    EXPECT_EQ(skipped_of(report),
        (std::vector<std::pair<std::string, std::string>> {
            {"B", "Postman's API limit is reached. Try again in 12 s."}, {"C", stopped}, {"D", stopped}}));
    EXPECT_EQ(fake.targets(), (std::vector<std::string> {"/collections/u-a", "/collections/u-b"}));
    // Two events for the picks that were tried and the closing one. The picks after the halt send
    // none.
    EXPECT_EQ(progress_events(app).size(), 3u);
}

TEST_F(PostmanApiCommands, ARefusedKeyImportsNothingButTheReport)
{
    fake.answer_json("/collections/u-a", "{}", 401);
    // The helper expects success, so a refused key is part of the report and not a failure of the
    // command.
    Json answer = import(Json::array({pick("collection", "u-a", "A"), pick("collection", "u-b", "B")}));
    EXPECT_TRUE(answer["report"]["collections"].empty());
    auto skipped = skipped_of(answer["report"]);
    ASSERT_EQ(skipped.size(), 2u);
    EXPECT_EQ(skipped[1].second, "Not downloaded: the import stopped at the error above.");
    // Progress jumps from 0 straight to 2 of 2, so a listener still sees the import end.
    EXPECT_EQ(progress_events(app),
        (std::vector<Json> {
            Json {{"done", 0}, {"total", 2}, {"name", "A"}}, Json {{"done", 2}, {"total", 2}, {"name", ""}}}));
}

TEST_F(PostmanApiCommands, CancelDuringADownloadEndsItAndImportsNothing)
{
    fake.answer_json("/collections/u-a", collection_answer("c-a", "Alpha API"));
    // Spaces after the JSON value leave it valid but make the body far longer than the 100 bytes
    // sent before the hold.
    std::string big = collection_answer("c-b", "Big API") + std::string(200000, ' ');
    fake.answer("/collections/u-b", {200, big, {}, std::size_t(100)});
    // The call blocks until the import ends, so it needs its own thread while this one cancels.
    auto running = std::async(std::launch::async, [&] {
        return app.call("postman_import",
            Json {{"key", "PMAK-key"},
                {"picks",
                    Json::array({pick("collection", "u-a", "A"), pick("collection", "u-b", "B"),
                        pick("collection", "u-c", "C")})}});
    });
    // At this point A is complete and B is half received, which is the state the cancel has to
    // deal with.
    ASSERT_TRUE(fake.wait_until_holding("/collections/u-b"));
    ASSERT_TRUE(app.call("postman_import_cancel").ok);
    auto outcome = running.get();
    ASSERT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.failure_text(), "The import was cancelled.");
    EXPECT_TRUE(fake.wait_until_hung_up("/collections/u-b"));
    // A was downloaded in full and is still not stored: nothing is written until the downloads are
    // over.
    EXPECT_EQ(count_collections(app), 0u);
    EXPECT_EQ(fake.targets(), (std::vector<std::string> {"/collections/u-a", "/collections/u-b"}));

    // The next import starts with a flag of its own.
    fake.answer_json("/collections/u-b", collection_answer("c-b", "Big API"));
    Json answer = import(Json::array({pick("collection", "u-b", "B")}));
    EXPECT_EQ(names_of(answer["report"]["collections"]), std::vector<std::string> {"Big API"});
}

TEST_F(PostmanApiCommands, OtherCommandsAnswerWhileADownloadIsSlow)
{
    fake.answer("/collections/u-a", {200, collection_answer("c-a", "Alpha API"), {}, std::size_t(10)});
    auto running = std::async(std::launch::async, [&] {
        return app.call(
            "postman_import", Json {{"key", "PMAK-key"}, {"picks", Json::array({pick("collection", "u-a", "A")})}});
    });
    ASSERT_TRUE(fake.wait_until_holding("/collections/u-a"));
    // This must return while the download is held. If it waited for the import it would never get
    // to the release below, and neither call could finish.
    auto workspace = app.call("load_workspace");
    EXPECT_TRUE(workspace.ok) << workspace.failure_text();
    fake.release();
    auto outcome = running.get();
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    EXPECT_EQ(names_of(outcome.value["report"]["collections"]), std::vector<std::string> {"Alpha API"});
}

TEST_F(PostmanApiCommands, AMergeKeepsTheFailedPicksForTheApply)
{
    fake.answer_json("/collections/u-a", collection_answer("c-a", "Alpha API"));
    // The first import stores the collection, so the second one meets it under the same id with a
    // changed URL.
    ASSERT_TRUE(import(Json::array({pick("collection", "u-a", "A")})).contains("report"));
    Json changed = Json::parse(collection_answer("c-a", "Alpha API"));
    changed["collection"]["item"][0]["request"]["url"] = "https://example.test/pong";
    fake.answer_json("/collections/u-a", changed.dump());
    // No answer is registered for u-x, and the fake replies to such a path with 404.
    Json answer = import(Json::array({pick("collection", "u-a", "A"), pick("environment", "u-x", "X")}));
    ASSERT_TRUE(answer.contains("merge")) << answer.dump(2);
    // The token links the apply to the waiting merge. Without any decisions it still has to
    // succeed and report X, which failed in the earlier command.
    auto applied = app.call("import_apply", Json {{"token", answer["merge"]["token"]}, {"decisions", Json::array()}});
    ASSERT_TRUE(applied.ok) << applied.failure_text();
    auto skipped = skipped_of(applied.value);
    ASSERT_FALSE(skipped.empty());
    EXPECT_EQ(skipped.back(),
        (std::pair<std::string, std::string> {"X", "Not found in Postman: it may have been deleted or moved."}));
}

TEST_F(PostmanApiCommands, PicksOfTheWrongShapeAreRefusedBeforeAnyCall)
{
    // A uid of the wrong type fails the whole command before the first request or event. A uid
    // that is a string but no valid id costs only its own pick.
    auto outcome = app.call("postman_import",
        Json {{"key", "PMAK-key"}, {"picks", Json::array({Json {{"kind", "collection"}, {"uid", 5}, {"name", "A"}}})}});
    ASSERT_FALSE(outcome.ok);
    EXPECT_NE(outcome.failure_text().find("picks"), std::string::npos) << outcome.failure_text();
    EXPECT_TRUE(fake.targets().empty());
    EXPECT_TRUE(progress_events(app).empty());
}

TEST_F(PostmanApiCommands, AnInsecureAddressIsRefused)
{
    ::setenv("LARKSPIRE_POSTMAN_API", "http://api.example.test", 1);
    // The address was changed after SetUp and takes effect at once. TearDown removes the variable,
    // so the next test is not affected.
    auto outcome = app.call("postman_account", Json {{"key", "PMAK-key"}});
    EXPECT_EQ(outcome.failure_text(),
        "The Postman API address must begin with https:// (http:// only on this computer): http://api.example.test");
}

} // namespace
} // namespace lk
