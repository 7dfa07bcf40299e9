/*
 * Checks which recording targets the mock_record command accepts and how recording changes the
 * mock's answers. Targets that lead back to a mock server are refused, and so are calls that carry
 * a web page's Origin while recording is on. The tests change the recording by command and watch
 * the result in the command's outcome or in plain HTTP calls.
 */
#include "mock_fixture.h"

namespace lk::testing {
namespace {

using MockRecord = MockFixture;

TEST_F(MockRecord, RefusesTargetsThatAreNoServiceAddress)
{
    auto p = std::to_string(port);
    struct Case {
        std::string target;
        std::string failure; // empty when accepted
    };
    const std::string self = "This is the address of the mock server itself: give the address of the service.";
    const std::vector<Case> cases = {
        {"http://localhost:" + p + "/", self},
        {"http://LOCALHOST:" + p, self},
        {"http://127.0.0.1:" + p, self},
        {"http://127.1.2.3:" + p, self},
        {"http://[::1]:" + p, self},
        {"http://0.0.0.0:" + p, self},
        {"http://[::]:" + p, self},
        {"http://[::ffff:127.0.0.1]:" + p, self},
        {"http://[::ffff:0.0.0.0]:" + p, self},
        {"ftp://localhost:" + p + "//", "“ftp://localhost:" + p + "” is not an http or https address."},
        {"localhost:" + p, "“localhost:" + p + "” is not an http or https address."},
        {"http://localhost:8080", ""},
        {"https://localhost", ""},
        {"http://192.0.2.10:" + p, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // No call follows an accepted target, so nothing has to listen there.
        auto outcome = app.call("mock_record", {{"collectionId", collection}, {"recording", {{"target", c.target}}}});
        if (c.failure.empty())
            EXPECT_TRUE(outcome.ok) << outcome.failure_text();
        else
            EXPECT_EQ(outcome.failure_text(), c.failure);
    }
}

TEST_F(MockRecord, RefusesThePortOfAnotherMockServer)
{
    // An import of the same file would merge into the running collection.
    auto other = ok("create_collection", {{"name", "Other"}, {"data", nullptr}})["id"].get<std::string>();
    auto started = ok(
        "mock_start", {{"collectionId", other}, {"port", nullptr}, {"delay", nullptr}, {"onEvent", nullptr}});
    auto other_port = std::to_string(started["port"].get<int>());
    EXPECT_EQ(fails("mock_record",
                  {{"collectionId", collection}, {"recording", {"http://127.0.0.1:" + other_port, nullptr}}}),
        "This is the address of the mock server itself: give the address of the service.");
}

TEST_F(MockRecord, RefusesCallsFromAWebPageWhileRecording)
{
    const std::string origin = "-H 'Origin: https://pages.example'";
    EXPECT_EQ(get("/users/7", origin).status, 200) << "reading examples is left to CORS";
    ok("mock_record", {{"collectionId", collection}, {"recording", {{"target", "http://127.0.0.1:9"}}}});
    auto refused = get("/users/7", origin);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(
        refused.body, R"({"error":"Calls from a web page are refused while the mock server forwards or records."})");
    // A null recording turns recording off, and the same call with the same Origin is answered
    // from the examples again.
    ok("mock_record", {{"collectionId", collection}, {"recording", nullptr}});
    EXPECT_EQ(get("/users/7", origin).status, 200);
}

TEST_F(MockRecord, OnAnotherCollectionChangesNothing)
{
    // The target "nonsense" would be refused for the running collection; a null result shows that
    // the collection is compared before the target is looked at.
    EXPECT_EQ(ok("mock_record", {{"collectionId", "none"}, {"recording", {{"target", "nonsense"}}}}), Json());
}

} // namespace
} // namespace lk::testing
