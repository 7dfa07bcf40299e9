/*
 * Drives the Postman API client against fake local servers and checks the requests sent, the
 * messages shown and how far each failure reaches. A client is first built from address, key,
 * language and network settings, where bad input is refused before any traffic. The call helpers
 * then start an asynchronous request on a new engine and runtime and block on a future that the
 * callback fills. The cancel test does these steps itself, because it has to set the flag while
 * the transfer is running.
 */
#include <future>

#include <gtest/gtest.h>

#include "dispatch/runtime.h"
#include "http/transfer_engine.h"
#include "postman_api/fake_postman.h"
#include "postman_api/postman_client.h"

namespace lk::postman_api {
namespace {

using testing::FakePostman;

// The engine and workers one call runs on.
struct Road {
    http::TransferEngine engine;
    dispatch::Runtime runtime {2, 1};
    // Shared so that a test can still set the flag after the call has started.
    http::CancelFlag cancel = std::make_shared<std::atomic<bool>>(false);
    CallRoad road() { return CallRoad {engine, runtime, cancel}; }
    // The body of a destructor runs before the members are destroyed, so the workers have finished
    // while the engine still exists.
    ~Road() { runtime.join(); }
};

// Blocks for at most 30 seconds and then throws, so a callback that is never called shows up as a
// failed test and not as a hanging run.
template <typename R>
R wait(std::future<R>& future)
{
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
        throw std::runtime_error("the call never ended");
    return future.get();
}

// Makes the callback call synchronous: the callback moves its result into the promise and wait
// hands it back. Each call gets a Road of its own, so no cancel flag carries over from an earlier
// one.
GetResult get(const PostmanClient& client, const std::string& path)
{
    Road road;
    std::promise<GetResult> promise;
    auto future = promise.get_future();
    postman_get(client, path, road.road(), [&](GetResult result) { promise.set_value(std::move(result)); });
    return wait(future);
}

// Works like get but through the call that also parses the body, so a bad body becomes an error
// here.
JsonResult get_json(const PostmanClient& client, const std::string& path)
{
    Road road;
    std::promise<JsonResult> promise;
    auto future = promise.get_future();
    postman_get_json(client, path, road.road(), [&](JsonResult result) { promise.set_value(std::move(result)); });
    return wait(future);
}

PostmanClient client_of(const FakePostman& fake, network::Network network = {}, Lang lang = Lang::En)
{
    auto client = new_postman_client(fake.base(), "PMAK-key", lang, std::make_shared<network::Network>(network));
    // The ASSERT macros return without a value and cannot be used in a function that returns one,
    // so a failed setup throws.
    if (client.is_error())
        throw std::runtime_error(client.error().display());
    return client.release_value();
}

TEST(PostmanClientKey, IsTrimmedAndRefusedWithSpacesOrControls)
{
    struct Case {
        std::string key;
        std::string failure; // empty: accepted
    };
    const std::string spaces = "The API key has spaces or line breaks in it. Copy it from Postman again.";
    // White space at the ends is trimmed, while inside the key it is refused, along with control
    // characters. That includes the multi-byte no-break space U+00A0, the line separator U+2028
    // and the control U+0085. The literals are split after the escapes because \x takes in every
    // hex digit that follows, and abc are hex digits.
    const std::vector<Case> cases {
        {"  \t\n", "Enter the API key."},
        {"", "Enter the API key."},
        {"PMAK abc", spaces},
        {"PMAK\nabc", spaces},
        {"PMAK\xC2\xA0"
         "abc",
            spaces},
        {"PMAK\xE2\x80\xA8"
         "abc",
            spaces},
        {"PMAK\x01"
         "abc",
            spaces},
        {"PMAK\xC2\x85"
         "abc",
            spaces},
        {" \r\nPMAK-abc\n ", ""},
    };
    for (const auto& c : cases) {
        auto client = new_postman_client("https://api.example.test", c.key, Lang::En, nullptr);
        if (c.failure.empty()) {
            ASSERT_TRUE(client.ok()) << c.key;
            // The client stores the trimmed key, so the surrounding line breaks never reach the
            // header.
            EXPECT_EQ(client.value().key, "PMAK-abc");
        } else {
            ASSERT_TRUE(client.is_error()) << c.key;
            EXPECT_EQ(client.error().display(), c.failure) << c.key;
        }
    }
    // The language is fixed when the client is made and already applies to the errors of that
    // step.
    auto russian = new_postman_client("https://api.example.test", " ", Lang::Ru, nullptr);
    EXPECT_EQ(russian.error().display(), "Введите API-ключ.");
}

TEST(PostmanClientBase, TakesHttpsAndHttpOnlyToThisComputer)
{
    struct Case {
        std::string base;
        std::optional<std::string> kept; // none: refused
    };
    // All trailing slashes go, because paths are appended with a leading one. Plain http is
    // accepted for loopback hosts only, and the host is compared as a whole:
    // 127.0.0.1.example.test begins like a loopback address but is refused.
    const std::vector<Case> cases {
        {"https://api.example.test//", "https://api.example.test"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
        {"http://localhost:9", "http://localhost:9"},
        {"http://[::1]:9", "http://[::1]:9"},
        {"http://api.example.test", std::nullopt},
        {"http://127.0.0.1.example.test", std::nullopt},
        {"ftp://127.0.0.1", std::nullopt},
        {"file:///etc", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto client = new_postman_client(c.base, "PMAK-key", Lang::En, nullptr);
        if (c.kept) {
            ASSERT_TRUE(client.ok()) << c.base;
            EXPECT_EQ(client.value().base, *c.kept);
        } else {
            ASSERT_TRUE(client.is_error()) << c.base;
            EXPECT_TRUE(client.error().display().starts_with("The Postman API address must begin with https://"))
                << client.error().display();
        }
    }
    // The key is checked first.
    EXPECT_EQ(
        new_postman_client("http://api.example.test", "", Lang::En, nullptr).error().display(), "Enter the API key.");
}

TEST(PostmanClientPath, EscapesEverySegment)
{
    EXPECT_EQ(api_path({"workspaces", "ab-12", "global-variables"}), "/workspaces/ab-12/global-variables");
    // Slash, question mark and hash are escaped inside a segment, so a strange id can neither add
    // a path level nor start a query. Dots stay as they are, which is harmless to the structure
    // once the slash is %2F.
    EXPECT_EQ(api_path({"collections", "../me?x=1#y z"}), "/collections/..%2Fme%3Fx%3D1%23y%20z");
    EXPECT_TRUE(is_postman_id("1234-abcd-EF"));
    EXPECT_TRUE(is_postman_id(""));
    EXPECT_FALSE(is_postman_id("a/b"));
    EXPECT_FALSE(is_postman_id("a b"));
    // The percent sign is refused too, so an id that is already escaped does not pass.
    EXPECT_FALSE(is_postman_id("a%2F"));
}

TEST(PostmanClientGet, SendsTheKeyAndReadsTheAnswer)
{
    FakePostman fake;
    fake.answer("/me", {200, "plain bytes", {}, std::nullopt});
    // The plain call returns the bytes as they came and does not ask for JSON, although its Accept
    // header does.
    auto body = get(client_of(fake), "/me");
    ASSERT_TRUE(body.ok()) << body.error().message;
    EXPECT_EQ(body.value(), "plain bytes");
    auto requests = fake.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("X-Api-Key"), "PMAK-key");
    EXPECT_EQ(requests[0].header("Accept"), "application/json");
    EXPECT_EQ(requests[0].header("User-Agent"), "Larkspire/0.8.1");
}

TEST(PostmanClientGet, FailuresCarryTheirMessageAndReach)
{
    struct Case {
        int status;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        std::string message;
        Reach reach;
    };
    // The message is trimmed before it is shown. The detail beside it must not appear, since
    // error.message has priority.
    const std::string error_body = R"({"error":{"message":"  Forbidden here  "},"detail":"hidden"})";
    // Halt marks failures that would meet the next item as well: a refused key, the rate limit and
    // 5xx answers. The other statuses here concern one item. 401 and 404 ignore the body's text. A
    // Retry-After date is not converted to seconds, so the body's message is used instead. In the
    // 418 case error.message is a number and the outer message steps in, while a blank
    // error.message in the 400 case does not fall through to detail.
    const std::vector<Case> cases {
        {401, {}, error_body,
            "Postman did not accept the API key. Check it, or create a new one in Postman: Settings → API keys.",
            Reach::Halt},
        {403, {}, error_body, "Postman gives no access to it. Forbidden here", Reach::ItemOnly},
        {404, {}, error_body, "Not found in Postman: it may have been deleted or moved.", Reach::ItemOnly},
        {429, {{"Retry-After", "30"}}, "", "Postman's API limit is reached. Try again in 30 s.", Reach::Halt},
        {429, {{"Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"}}, R"({"message":"slow down"})",
            "Postman's API limit is reached. slow down", Reach::Halt},
        {301, {{"Location", "/elsewhere"}}, "", "The Postman API answered 301.", Reach::ItemOnly},
        {418, {}, R"({"error":{"message":7},"message":"teapot"})", "The Postman API answered 418. teapot",
            Reach::ItemOnly},
        {400, {}, R"({"error":{"message":"   "},"detail":"hidden"})", "The Postman API answered 400.", Reach::ItemOnly},
        {503, {}, R"({"detail":"maintenance"})", "The Postman API answered 503. Try again later. maintenance",
            Reach::Halt},
        {500, {}, "<html>oops</html>", "The Postman API answered 500. Try again later.", Reach::Halt},
    };
    FakePostman fake;
    for (const auto& c : cases) {
        fake.answer("/me", {c.status, c.body, c.headers, std::nullopt});
        auto result = get(client_of(fake), "/me");
        ASSERT_TRUE(result.is_error()) << c.status;
        EXPECT_EQ(result.error().message, c.message) << c.status;
        EXPECT_EQ(result.error().reach, c.reach) << c.status;
    }
    // The fake counts the requests of all cases together. Following the 301 would have added one
    // for /elsewhere.
    EXPECT_EQ(fake.targets().size(), cases.size()) << "a redirect is not followed";
}

TEST(PostmanClientGet, RussianMessagesAndTheRetrySentence)
{
    FakePostman fake;
    // A leading plus sign is accepted, so +5 still gives a wait of 5 seconds.
    fake.answer("/me", {429, "", {{"Retry-After", "+5"}}, std::nullopt});
    auto result = get(client_of(fake, {}, Lang::Ru), "/me");
    EXPECT_EQ(result.error().message, "Достигнут лимит Postman API. Попробуйте ещё раз через 5 с.");
}

TEST(PostmanClientGet, AnswerThatIsNotJsonFailsOnlyTheJsonCall)
{
    FakePostman fake;
    fake.answer("/me", {200, "<html>hello</html>", {{"Content-Type", "text/html"}}, std::nullopt});
    // The status is 200, so the raw call succeeds with HTML. Only the parsing step of the JSON
    // call turns the same answer into an error.
    EXPECT_TRUE(get(client_of(fake), "/me").ok());
    auto json = get_json(client_of(fake), "/me");
    ASSERT_TRUE(json.is_error());
    EXPECT_TRUE(json.error().message.starts_with("The Postman API answered with something other than JSON: "))
        << json.error().message;
    EXPECT_NE(json.error().message.find("line 1 column"), std::string::npos) << json.error().message;
    // Halt despite the status 200: a body that is not JSON is not treated as a problem of one
    // item.
    EXPECT_EQ(json.error().reach, Reach::Halt);
}

TEST(PostmanClientGet, AnAnswerAboveTheLimitIsRefused)
{
    FakePostman fake;
    fake.answer("/collections/big", {200, std::string(5000, 'x'), {}, std::nullopt});
    auto client = client_of(fake);
    client.answer_limit = 4096;
    auto result = get(client, "/collections/big");
    ASSERT_TRUE(result.is_error());
    // The message states the limit in whole megabytes, so 4096 bytes round down to 0.
    EXPECT_EQ(result.error().message, "The Postman API's answer is larger than 0 MB.");
    EXPECT_EQ(result.error().reach, Reach::ItemOnly);
    // The limit is inclusive: a body of exactly 5000 bytes still passes.
    client.answer_limit = 5000;
    EXPECT_TRUE(get(client, "/collections/big").ok());
}

TEST(PostmanClientGet, AServiceThatIsGoneCannotBeReached)
{
    std::string base;
    {
        FakePostman gone;
        base = gone.base();
    }
    auto client = new_postman_client(base, "PMAK-key", Lang::En, nullptr).release_value();
    auto result = get(client, "/me");
    ASSERT_TRUE(result.is_error());
    EXPECT_TRUE(result.error().message.starts_with("Cannot reach the Postman API: [7] ")) << result.error().message;
    EXPECT_EQ(result.error().reach, Reach::Halt);
}

TEST(PostmanClientNetwork, TrustsTheExtraCaFileOfTheSettings)
{
    const auto& ca = testing::TestCa::shared();
    FakePostman fake(testing::TlsFiles {ca.server_cert, ca.server_key, std::nullopt});
    fake.answer_json("/me", R"({"user":{}})");
    // The failing call without the CA file comes first. It shows that the later success is owed to
    // the setting and not to a certificate the machine already trusts.
    auto untrusted = get(client_of(fake), "/me");
    ASSERT_TRUE(untrusted.is_error());
    EXPECT_TRUE(untrusted.error().message.starts_with("Cannot reach the Postman API: [60] "))
        << untrusted.error().message;
    network::Network settings;
    settings.ca_file = ca.ca_cert.string();
    auto trusted = get(client_of(fake, settings), "/me");
    ASSERT_TRUE(trusted.ok()) << trusted.error().message;
}

TEST(PostmanClientNetwork, GoesThroughTheProxyOfTheSettings)
{
    FakePostman service;
    FakePostman proxy;
    std::string target = service.base() + "/me";
    // A client asks an HTTP proxy for the absolute URL, so the answer is registered under the full
    // address and not under /me.
    proxy.answer(target, {200, "through the proxy", {}, std::nullopt});
    network::Network settings;
    settings.proxy.mode = network::ProxyMode::Custom;
    settings.proxy.url = proxy.base();
    auto result = get(client_of(service, settings), "/me");
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(result.value(), "through the proxy");
    EXPECT_EQ(proxy.targets(), std::vector<std::string> {target});
    // An empty list rules out that the client also contacted the service directly.
    EXPECT_TRUE(service.targets().empty());
}

TEST(PostmanClientCancel, EndsATransferUnderWay)
{
    FakePostman fake;
    // The fake sends 1000 of the 100,000 bytes and then holds, which keeps the transfer open for
    // as long as the test needs.
    fake.answer("/collections/slow", {200, std::string(100000, 'x'), {}, std::size_t(1000)});
    Road road;
    std::promise<GetResult> promise;
    auto future = promise.get_future();
    postman_get(client_of(fake), "/collections/slow", road.road(),
        [&](GetResult result) { promise.set_value(std::move(result)); });
    // Without this wait the flag could be set before the request has begun, and the test would no
    // longer cover a running transfer.
    ASSERT_TRUE(fake.wait_until_holding("/collections/slow"));
    road.cancel->store(true);
    auto result = wait(future);
    ASSERT_TRUE(result.is_error());
    EXPECT_TRUE(result.error().message.starts_with("Cannot reach the Postman API: [42] ")) << result.error().message;
    // The server has to see the connection close. A callback with an error alone would not prove
    // that the transfer has stopped.
    EXPECT_TRUE(fake.wait_until_hung_up("/collections/slow"));
}

} // namespace
} // namespace lk::postman_api
