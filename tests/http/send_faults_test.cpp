/*
 * Compares what send_request puts on the wire with what was asked for: methods, Cookie headers,
 * proxy choice and multipart header lines. Recorders keep the raw requests, and some tests run
 * curl on the same input as a yardstick. Where a loop reuses a recorder it clears it before
 * sending; otherwise counts and indexes would include earlier requests.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "db/cookie_store.h"
#include "http/http_test_support.h"
#include "http/raw_recorder.h"

namespace lk::testing {
namespace {

Json with_header(Json args, const std::string& key, const std::string& value)
{
    args["request"]["headers"].push_back(Json {{"key", key}, {"value", value}, {"enabled", true}});
    return args;
}

TEST(SendFaults, OnlyAnHttpTokenIsSentAsMethod)
{
    struct Case {
        std::string method;
        std::string request_line; // empty: refused before anything is sent
    };
    // The first five are refused for a line break, space, parenthesis or control character inside
    // the method. In the last two, outer spaces are trimmed and letters go to upper case: " purge
    // " is sent as PURGE, while the symbols stay.
    const std::vector<Case> cases {
        {"GET\r\nX-Smuggled: 1", ""},
        {"GET / HTTP/1.1\r\nHost: a\r\n\r\nGET", ""},
        {"PO ST", ""},
        {"DEL(ETE", ""},
        {"GET\x01", ""},
        {"M-SEARCH", "M-SEARCH / HTTP/1.1"},
        {" purge ", "PURGE / HTTP/1.1"},
        {"x!#$%&'*+.^_`|~9", "X!#$%&'*+.^_`|~9 / HTTP/1.1"},
    };
    RawRecorder server(ok_answer);
    TestApp app;
    for (const auto& c : cases) {
        server.clear();
        auto outcome = app.call("send_request", request_args(server.url("/"), c.method));
        auto received = server.requests();
        if (c.request_line.empty()) {
            ASSERT_FALSE(outcome.ok) << c.method;
            EXPECT_EQ(outcome.failure["kind"], "url") << c.method;
            EXPECT_TRUE(outcome.failure["message"].get<std::string>().starts_with("Bad method")) << c.method;
            EXPECT_TRUE(received.empty()) << c.method;
        } else {
            ASSERT_TRUE(outcome.ok) << c.method << outcome.failure_text();
            ASSERT_EQ(received.size(), 1u) << c.method;
            EXPECT_EQ(received[0].substr(0, received[0].find("\r\n")), c.request_line);
        }
    }
}

// With the jar on and redirects followed, the user's Cookie header goes out as
// written, exactly as curl sends the same header.
TEST(SendFaults, TheUsersCookieHeaderIsSentAsWritten)
{
    // Picked to show any rewriting: a tab, a repeated name, names out of order, a pair without an
    // equals sign, quotes and an empty value.
    const std::vector<std::string> values {
        "__Host-id=1; __Secure-t=2",
        "a=1\tb",
        "a=1; a=2",
        "b=2; a=1",
        "token",
        "q=\"quoted value\"; e=",
    };
    RawRecorder server(ok_answer);
    TestApp app;
    for (const auto& value : values) {
        server.clear();
        auto outcome = app.call("send_request", with_header(request_args(server.url("/")), "Cookie", value));
        ASSERT_TRUE(outcome.ok) << outcome.failure_text();
        ASSERT_EQ(run_curl({"-L", "-H", "Cookie: " + value, server.url("/")}), 0);
        auto received = server.requests();
        // The send has finished before curl starts, so index 0 is ours and index 1 is curl's.
        ASSERT_EQ(received.size(), 2u);
        auto ours = raw_header_values(received[0], "cookie");
        EXPECT_EQ(ours, std::vector<std::string> {value});
        EXPECT_EQ(ours, raw_header_values(received[1], "cookie")) << value;
    }
}

// The user sends sid=old and other=1, and the server answers with sid=new. The jar must hold that
// one cookie: the user's header neither blocks the server's value nor gets stored itself.
TEST(SendFaults, ACookieTheServerSetsIsKeptWhenTheUserNamedItToo)
{
    RawRecorder server([](const std::string&) {
        return std::string(
            "HTTP/1.1 200 OK\r\nSet-Cookie: sid=new; Path=/\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
    TestApp app;
    auto outcome = app.call("send_request", with_header(request_args(server.url("/")), "Cookie", "sid=old; other=1"));
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    EXPECT_EQ(outcome.value["jar"], (Json {{"saved", 1}, {"removed", 0}}));
    auto guard = app.db()->lock();
    auto jar = db::load_cookie_jar(guard.value().connection());
    ASSERT_EQ(jar.value().size(), 1u);
    EXPECT_EQ(jar.value()[0].name, "sid");
    EXPECT_EQ(jar.value()[0].value, "new");
}

// A server whose /start redirects to the location set for the case.
struct Redirector {
    // Read by the handler when a request comes in, so it must be set before /start is fetched. The
    // handler reaches it through this, so the object must stay where it was built.
    std::string location;
    RawRecorder server;
    explicit Redirector(Loopback loopback)
        : server(
              [this](const std::string& raw) {
                  if (!raw.starts_with("GET /start"))
                      return ok_answer(raw);
                  return "HTTP/1.1 302 Found\r\nLocation: " + location +
                      "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
              },
              loopback)
    {
    }
};

TEST(SendFaults, TheUsersCookieNeverFollowsARedirectToAnotherOrigin)
{
    Redirector v4(Loopback::V4);
    Redirector v6(Loopback::V6);
    RawRecorder other(ok_answer);
    struct Case {
        Redirector& from;
        std::string to;
        bool same_origin;
    };
    // The localhost case keeps the port of v4 and changes just the host, which already makes
    // another origin. The two true cases stay on the server they start from.
    const std::vector<Case> cases {
        {v4, other.url("/next"), false},
        {v4, "http://localhost:" + std::to_string(v4.server.port()) + "/next", false},
        {v6, other.url("/next"), false},
        {v6, "http://[::1]:" + std::to_string(other.port()) + "/next", false},
        {v4, v4.server.url("/next"), true},
        {v6, v6.server.url("/next"), true},
    };
    TestApp app;
    for (const auto& c : cases) {
        c.from.location = c.to;
        // Ours first, then curl with the same header: what reached the redirect's target.
        std::vector<std::vector<std::string>> reached;
        for (bool with_curl : {false, true}) {
            c.from.server.clear();
            other.clear();
            std::string start = c.from.server.url("/start");
            if (with_curl) {
                run_curl({"-L", "-H", "Cookie: c=1", start});
            } else {
                auto args = with_header(request_args(start), "Cookie", "c=1");
                app.call("send_request", args);
            }
            std::vector<std::string> cookies;
            // The target may be on either recorder. On the redirecting server, /start is passed
            // over because a Cookie header is expected there and says nothing about the redirect.
            for (const auto& raw : c.from.server.requests()) {
                if (raw.starts_with("GET /next"))
                    cookies = raw_header_values(raw, "cookie");
            }
            for (const auto& raw : other.requests())
                cookies = raw_header_values(raw, "cookie");
            reached.push_back(cookies);
        }
        EXPECT_EQ(reached[0], c.same_origin ? std::vector<std::string> {"c=1"} : std::vector<std::string> {}) << c.to;
        EXPECT_EQ(reached[0], reached[1]) << c.to;
    }
}

// Sets an environment variable for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        // Copied into a string before setenv runs, because setenv may invalidate the pointer from
        // getenv.
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    // Empty when the variable was not set, which the destructor must tell apart from a variable
    // set to an empty value.
    std::optional<std::string> m_old;
};

TEST(SendFaults, TheEnvironmentsNoProxyHasNoSayInCustomProxyMode)
{
    // Either entry could bypass the proxy if the environment counted. Set before the recorders and
    // the app are built, and restored after they are gone.
    ScopedEnv no_proxy("no_proxy", "127.0.0.1,localhost");
    RawRecorder proxy(ok_answer);
    RawRecorder target(ok_answer);
    TestApp app;
    struct Case {
        std::string bypass;
        bool through_proxy;
    };
    for (const Case& c : {Case {"", true}, Case {"127.0.0.1", false}}) {
        Json settings {{"proxy", Json {{"mode", "custom"}, {"url", proxy.url("")}, {"bypass", c.bypass}}}};
        ASSERT_TRUE(app.call("set_network", Json {{"network", settings}}).ok);
        for (bool with_curl : {false, true}) {
            proxy.clear();
            target.clear();
            if (with_curl)
                ASSERT_EQ(run_curl({"--proxy", proxy.url(""), "--noproxy", c.bypass, target.url("/")}), 0);
            else
                ASSERT_TRUE(app.call("send_request", request_args(target.url("/"))).ok);
            auto proxied = proxy.requests();
            // The proxy recorder answers by itself and forwards nothing, so a request shows up in
            // just one of the two.
            EXPECT_EQ(proxied.size(), c.through_proxy ? 1u : 0u) << c.bypass << with_curl;
            EXPECT_EQ(target.requests().size(), c.through_proxy ? 0u : 1u) << c.bypass << with_curl;
            if (c.through_proxy && !proxied.empty()) {
                // A proxy gets the full URL in the request line, not just the path.
                EXPECT_TRUE(proxied[0].starts_with("GET " + target.url("/") + " HTTP/1.1\r\n"));
            }
        }
    }
}

TEST(SendFaults, AMultipartContentTypeCannotAddHeaderLines)
{
    RawRecorder server(ok_answer);
    TestApp app;
    Json body {{"kind", "multipart"},
        {"parts",
            Json::array({Json {{"name", "a"}, {"value", "1"}, {"contentType", "text/plain\r\nX-Injected: 1\n"}}})}};
    auto outcome = app.call("send_request", request_args(server.url("/"), "POST", body));
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    auto received = server.requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].find("\r\nX-Injected"), std::string::npos) << received[0];
    EXPECT_EQ(received[0].find("\nX-Injected"), std::string::npos) << received[0];
    // Each CR and LF became one space: the pair after text/plain gives two, and the final LF gives
    // the one before the line end. The text stays in the value but no longer starts a line.
    EXPECT_NE(received[0].find("Content-Type: text/plain  X-Injected: 1 \r\n"), std::string::npos) << received[0];
}

} // namespace
} // namespace lk::testing
