#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "db/cookie_store.h"
#include "db/sqlite.h"
#include "http/http_test_support.h"

namespace lk::testing {
namespace {

std::int64_t unix_now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST(SendJar, ACookieThatExpiresDuringTheSendIsRemovedAndCancelledSendsWriteBack)
{
    std::atomic<std::int64_t> expiry {0};
    std::promise<void> cookie_read;
    TestServer server(http_router({
        {"/slow",
            [&expiry](const PeerRequest&, PeerConnection& c) {
                // Answers once the brief cookie has expired: the first instant past its last second.
                std::this_thread::sleep_until(std::chrono::system_clock::from_time_t(expiry.load() + 1));
                c.write(http_response(200, "OK", {}, "late"));
            }},
        {"/set",
            [](const PeerRequest&, PeerConnection& c) {
                c.write(http_response(302, "Found", {{"Set-Cookie", "fresh=1; Path=/"}, {"Location", "/hang"}}, ""));
            }},
        {"/hang",
            [&cookie_read](const PeerRequest&, PeerConnection& c) {
                // The client follows the redirect only once it has read the cookie.
                cookie_read.set_value();
                char buffer[64];
                while (c.read_some(buffer, sizeof buffer) > 0) {
                }
            }},
    }));
    TestApp app;
    // Two seconds ahead, set once the app is up: the send reads the jar at least a whole second
    // before the cookie expires, however slow the build.
    expiry = unix_now() + 2;
    {
        auto guard = app.db()->lock();
        auto& c = guard.value().connection();
        ASSERT_TRUE(db::upsert_cookie(c, {"127.0.0.1", false, "/", false, expiry.load(), "brief", "1", false}).ok());
        ASSERT_TRUE(db::upsert_cookie(c, {"127.0.0.1", false, "/", false, 0, "session", "1", false}).ok());
    }
    auto outcome = app.call("send_request", request_args(server.url("/slow")));
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    EXPECT_EQ(outcome.value["jar"], (Json {{"saved", 0}, {"removed", 1}}));

    Json args = request_args(server.url("/set"));
    args["request"]["execId"] = "hang";
    std::thread canceller([&] {
        cookie_read.get_future().wait();
        app.call("cancel_request", Json {{"execId", "hang"}});
    });
    auto cancelled = app.call("send_request", args);
    canceller.join();
    ASSERT_FALSE(cancelled.ok);
    EXPECT_EQ(cancelled.failure["kind"], "cancelled");

    auto guard = app.db()->lock();
    auto jar = db::load_cookie_jar(guard.value().connection());
    std::vector<std::string> names;
    for (const auto& cookie : jar.value())
        names.push_back(cookie.name);
    EXPECT_EQ(names, (std::vector<std::string> {"session", "fresh"}));
}

} // namespace
} // namespace lk::testing
