/*
 * Drives a TestApp's commands against loopback servers and helper processes to check what
 * surrounds a request on the network: cookies, TLS trust, client certificates, proxies and the
 * settings that choose them. A test that needs settings calls set_network first, then
 * send_request, and where it wants the peer's view it reads the echoed body back through
 * response_body by execId. Settings stay in the app until the next set_network, which replaces
 * them as a whole, so the order of calls within a test matters. The desktop and environment tests
 * change process-wide state and set up their own starting point.
 */
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "db/sqlite.h"
#include "http/http_test_support.h"
#include "http/proxy_resolution.h"
#include "network/network_settings.h"
#include "platform/system_proxy_source.h"

namespace lk::testing {
namespace {

// The desktop settings of this test process live in memory, never in the user's dconf.
const bool memory_settings = [] {
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    // GIO picks its default settings backend once, on first use, so the variable has to be set
    // before any GSettings object exists. A namespace-scope initializer does that ahead of the
    // test bodies, and the tests that use GSettings assert the flag.
    return true;
}();

// Cookie is reported as an array with one entry per Cookie header, so a request without one shows
// as an empty array. A missing Via reads as an empty string, which the SOCKS check relies on.
Route echo_cookies()
{
    return [](const PeerRequest& request, PeerConnection& connection) {
        Json echo = {
            {"cookie", request.all("cookie")}, {"via", request.header("via")}, {"host", request.header("host")}};
        connection.write(http_response(200, "OK", {{"Content-Type", "application/json"}}, echo.dump()));
    };
}

// Finds the body by the execId in the arguments, so pass the same object that was sent. With
// pretty off the bytes come back as received.
Json body_json(TestApp& app, const Json& args)
{
    auto body = app.call("response_body", Json {{"execId", args["request"]["execId"]}, {"pretty", false}});
    return Json::parse(std::string(body.bytes.begin(), body.bytes.end()));
}

TEST(SendNetwork, TheCookieJarIsUsedAndWrittenBack)
{
    // The redirect handler captures the port by reference because the port is known only after the
    // server has started. It is filled in before the first request can reach the handler.
    std::uint16_t port = 0;
    TestServer server(http_router({
        {"/set",
            [](const PeerRequest&, PeerConnection& c) {
                // The first cookie is kept. The second has Max-Age=0 and so is expired on arrival,
                // and the jar never held it: that makes saved 1 and removed 0, not removed 1.
                c.write(http_response(
                    200, "OK", {{"Set-Cookie", "sid=abc; Path=/"}, {"Set-Cookie", "gone=1; Max-Age=0"}}, ""));
            }},
        {"/echo", echo_cookies()},
        {"/to-other-host",
            [&port](const PeerRequest&, PeerConnection& c) {
                c.write(http_response(
                    302, "Found", {{"Location", "http://localhost:" + std::to_string(port) + "/echo"}}, ""));
            }},
        {"/to-same-host",
            [](const PeerRequest&, PeerConnection& c) {
                c.write(http_response(302, "Found", {{"Location", "/echo"}}, ""));
            }},
    }));
    port = server.port();
    TestApp app;

    auto set = app.call("send_request", request_args(server.url("/set")));
    ASSERT_TRUE(set.ok) << set.failure_text();
    EXPECT_EQ(set.value["jar"], (Json {{"saved", 1}, {"removed", 0}}));

    Json plain = request_args(server.url("/echo"));
    auto sent = app.call("send_request", plain);
    ASSERT_TRUE(sent.ok);
    EXPECT_EQ(body_json(app, plain)["cookie"], Json::array({"sid=abc"}));
    // Merely sending a stored cookie counts as neither saved nor removed. The counts are still
    // present as zeros, while a request with the jar switched off reports null.
    EXPECT_EQ(sent.value["jar"], (Json {{"saved", 0}, {"removed", 0}}));

    struct Case {
        const char* name;
        std::string path;
        Json options;
        Json headers;
        Json cookies_seen;
        Json jar;
    };
    // The header entry leaves out "enabled" and is still sent. A client certificate entry without
    // that key counts as off.
    auto cookie_header = [](const char* value) { return Json::array({Json {{"key", "Cookie"}, {"value", value}}}); };
    // In the first case the jar holds sid=abc and the header says "sid=mine; b=2;": the header's
    // sid wins and the trailing semicolon goes. After the same-host redirect token=x is joined by
    // the jar's sid=abc, since the names differ. With the jar off the text is left alone, so
    // "raw=1;" keeps its semicolon, but it still does not cross to another host.
    std::vector<Case> cases = {
        {"own cookie replaces the jar's", "/echo", Json::object(), cookie_header("sid=mine; b=2;"),
            Json::array({"sid=mine; b=2"}), Json {{"saved", 0}, {"removed", 0}}},
        {"own cookie stays on its host", "/to-same-host", Json::object(), cookie_header("token=x"),
            Json::array({"token=x; sid=abc"}), Json {{"saved", 0}, {"removed", 0}}},
        {"no cookie follows to another host", "/to-other-host", Json::object(), cookie_header("token=x"), Json::array(),
            Json {{"saved", 0}, {"removed", 0}}},
        {"without the jar the header is sent as it stands", "/echo", Json {{"cookies", false}}, cookie_header("raw=1;"),
            Json::array({"raw=1;"}), nullptr},
        {"without the jar no header follows to another host", "/to-other-host", Json {{"cookies", false}},
            cookie_header("raw=1"), Json::array(), nullptr},
    };
    // The helper builds the id from URL and method, and several cases share both. Numbered ids
    // keep each case's body apart.
    int index = 0;
    for (const auto& c : cases) {
        Json args = request_args(server.url(c.path), "GET", Json {{"kind", "none"}}, c.options, c.headers);
        args["request"]["execId"] = "cookie-case-" + std::to_string(index++);
        auto outcome = app.call("send_request", args);
        ASSERT_TRUE(outcome.ok) << c.name << ": " << outcome.failure_text();
        Json echo = body_json(app, args);
        std::vector<std::string> seen = echo["cookie"];
        std::vector<std::string> expected = c.cookies_seen;
        // The engine orders cookies its own way; compare the pieces.
        auto pieces = [](const std::vector<std::string>& lines) {
            // A multiset ignores order but keeps repeats, so a cookie sent twice would not match
            // one sent once.
            std::multiset<std::string> out;
            for (const auto& line : lines) {
                std::string rest = line;
                std::size_t start = 0;
                // The split is on "; " only: "token=x; sid=abc" gives two pieces, while "raw=1;"
                // stays whole and its last semicolon remains part of the comparison.
                while (start <= rest.size()) {
                    auto end = rest.find("; ", start);
                    out.insert(rest.substr(start, end == std::string::npos ? std::string::npos : end - start));
                    if (end == std::string::npos)
                        break;
                    start = end + 2;
                }
            }
            return out;
        };
        EXPECT_EQ(pieces(seen), pieces(expected)) << c.name << ": " << echo.dump();
        EXPECT_EQ(outcome.value["jar"], c.jar) << c.name;
    }

    // The guard has to outlive the statement, which runs on its connection.
    auto jar = app.db()->lock();
    auto rows = db::Statement::prepare(jar.value().connection(), "SELECT domain, name, value FROM cookies");
    std::vector<std::string> stored;
    while (rows.value().step().value())
        stored.push_back(rows.value().text(0) + " " + rows.value().text(1) + "=" + rows.value().text(2));
    // One row is left after all cases: the expired cookie was not stored, and sid=mine from a
    // hand-written header did not overwrite the jar's value.
    EXPECT_EQ(stored, (std::vector<std::string> {"127.0.0.1 sid=abc"}));
}

TEST(SendNetwork, Http2OverTlsWithTheUsersCaFile)
{
    const TestCa& ca = TestCa::shared();
    TempDir docs;
    // The temporary stream closes at the end of the statement, so the 7 bytes checked below are on
    // disk before the server starts.
    std::ofstream(docs / "hello.txt") << "over h2";
    std::uint16_t port = free_port();
    ChildProcess nghttpd({"nghttpd", "-a", "127.0.0.1", "-d", docs.path().string(), std::to_string(port),
        ca.server_key.string(), ca.server_cert.string()});
    // The child starts on its own time; without this wait the first request could fail as a
    // refused connection instead of a TLS error.
    ASSERT_TRUE(wait_for_port(port, 5000));
    TestApp app;
    std::string url = "https://127.0.0.1:" + std::to_string(port) + "/hello.txt";

    // No CA file is set yet, so the test CA is unknown and the server's certificate must be
    // refused.
    auto untrusted = app.call(
        "send_request", request_args(url, "GET", Json {{"kind", "none"}}, Json {{"httpVersion", "2"}}));
    ASSERT_FALSE(untrusted.ok);
    EXPECT_EQ(untrusted.failure["kind"], "tls");

    // The path is stored without being opened. An unreadable file shows up only when a request
    // needs it.
    auto bad_ca = app.call("set_network", Json {{"network", Json {{"caFile", (docs / "none.pem").string()}}}});
    ASSERT_TRUE(bad_ca.ok);
    auto missing = app.call("send_request", request_args(url));
    EXPECT_EQ(missing.failure["kind"], "tls");
    // Only the start is compared, because the reason after the colon is not fixed here.
    EXPECT_TRUE(missing.failure["message"].get<std::string>().starts_with(
        "Cannot read the CA certificates " + (docs / "none.pem").string() + ": "));
    EXPECT_TRUE(missing.failure["timings"].is_null());

    ASSERT_TRUE(app.call("set_network", Json {{"network", Json {{"caFile", ca.ca_cert.string()}}}}).ok);
    auto outcome = app.call(
        "send_request", request_args(url, "GET", Json {{"kind", "none"}}, Json {{"httpVersion", "2"}}));
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    EXPECT_EQ(outcome.value["httpVersion"], "2");
    EXPECT_EQ(outcome.value["statusText"], "OK");
    EXPECT_EQ(outcome.value["bodySize"], 7);
    EXPECT_GT(outcome.value["timings"]["tls"].get<double>(), 0.0);

    // Only the spelling of the option differs from the request that just succeeded: "HTTP/2" does
    // not select HTTP/2 the way "2" does.
    auto http11 = app.call(
        "send_request", request_args(url, "GET", Json {{"kind", "none"}}, Json {{"httpVersion", "HTTP/2"}}));
    EXPECT_FALSE(http11.ok) << "nghttpd speaks HTTP/2 only";
}

TEST(SendNetwork, ClientCertificatesInPemAndPkcs12)
{
    const TestCa& ca = TestCa::shared();
    // The CA passed as the third file makes the server demand a client certificate, so the case
    // without one must fail.
    TestServer server(http_router({{"/",
                          [](const PeerRequest&, PeerConnection& c) { c.write(http_response(200, "OK", {}, "hi")); }}}),
        TlsFiles {ca.server_cert, ca.server_key, ca.ca_cert});
    TestApp app;
    struct Case {
        const char* name;
        Json certs;
        bool ok;
    };
    std::vector<Case> cases = {
        {"no certificate", Json::array(), false},
        {"PEM certificate and key",
            Json::array({Json {{"host", "127.0.0.1"}, {"cert", ca.client_cert.string()},
                {"key", ca.client_key.string()}, {"enabled", true}}}),
            true},
        {"PKCS#12 with passphrase",
            Json::array({Json {{"host", "https://127.0.0.1:" + std::to_string(server.port()) + "/x"},
                {"cert", ca.client_p12.string()}, {"passphrase", "secret"}, {"enabled", true}}}),
            true},
        {"disabled entry",
            Json::array(
                {Json {{"host", "127.0.0.1"}, {"cert", ca.client_cert.string()}, {"key", ca.client_key.string()}}}),
            false},
        {"other port",
            Json::array({Json {{"host", "127.0.0.1:1"}, {"cert", ca.client_cert.string()},
                {"key", ca.client_key.string()}, {"enabled", true}}}),
            false},
    };
    for (const auto& c : cases) {
        // The CA file is repeated on each pass because the settings are replaced whole. Without it
        // the server's own certificate would be refused, and the failing cases would fail for the
        // wrong reason.
        ASSERT_TRUE(app.call("set_network",
                           Json {{"network", Json {{"caFile", ca.ca_cert.string()}, {"clientCerts", c.certs}}}})
                        .ok);
        auto outcome = app.call("send_request", request_args(server.url("/")));
        EXPECT_EQ(outcome.ok, c.ok) << c.name << ": " << outcome.failure_text();
        // In TLS 1.3 the client can finish its side of the handshake before the server rejects it,
        // so the refusal may arrive as a TLS error or as a broken connection.
        if (!c.ok) {
            EXPECT_TRUE(outcome.failure["kind"] == "tls" || outcome.failure["kind"] == "network")
                << outcome.failure_text();
        }
    }
}

TEST(SendNetwork, HttpProxyWithBasicAuthAndSocks5)
{
    TestServer target(http_router({{"/", echo_cookies()}}));
    TempDir conf;
    std::uint16_t proxy_port = free_port();
    std::ofstream(conf / "tinyproxy.conf") << "Port " << proxy_port << "\nListen 127.0.0.1\nTimeout 30\n"
                                           << "BasicAuth user s3cret\nAllow 127.0.0.1\nMaxClients 20\n";
    // The -d flag keeps tinyproxy in the foreground, so the child process started here is the
    // proxy itself and not a parent that exits at once.
    ChildProcess tinyproxy({"tinyproxy", "-d", "-c", (conf / "tinyproxy.conf").string()});
    ASSERT_TRUE(wait_for_port(proxy_port, 5000));
    std::atomic<int> tunnels {0};
    TestServer socks(socks5_handler(&tunnels));
    TestApp app;

    // Each call replaces the whole network object, so credentials or a bypass list from an earlier
    // step do not carry over. A failed ASSERT leaves only this lambda, not the test.
    auto set_proxy = [&](Json proxy) {
        ASSERT_TRUE(app.call("set_network", Json {{"network", Json {{"proxy", proxy}}}}).ok);
    };
    // The address has no scheme and is taken as an HTTP proxy, which the Via header added by
    // tinyproxy confirms.
    set_proxy(Json {{"mode", "custom"}, {"url", "127.0.0.1:" + std::to_string(proxy_port)}, {"username", "user"},
        {"password", "s3cret"}});
    Json args = request_args(target.url("/via"));
    auto outcome = app.call("send_request", args);
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    EXPECT_EQ(outcome.value["status"], 200);
    EXPECT_NE(body_json(app, args)["via"].get<std::string>().find("tinyproxy"), std::string::npos);

    set_proxy(Json {{"mode", "custom"}, {"url", "http://127.0.0.1:" + std::to_string(proxy_port)}, {"username", "user"},
        {"password", "wrong"}});
    auto refused = app.call("send_request", request_args(target.url("/refused")));
    // For plain HTTP the proxy's refusal is itself an HTTP response, so the command succeeds and
    // the status tells the story.
    ASSERT_TRUE(refused.ok) << refused.failure_text();
    // tinyproxy refuses a wrong password with 401 where other proxies say 407.
    EXPECT_TRUE(refused.value["status"] == 407 || refused.value["status"] == 401) << refused.value["status"];

    set_proxy(Json {{"mode", "custom"}, {"url", "socks5h://127.0.0.1:" + std::to_string(socks.port())}});
    Json tunnelled = request_args(target.url("/socks"));
    ASSERT_TRUE(app.call("send_request", tunnelled).ok);
    EXPECT_EQ(tunnels.load(), 1);
    // A SOCKS tunnel passes the bytes through unchanged, so no Via header appears.
    EXPECT_EQ(body_json(app, tunnelled)["via"], "");

    // The proxy is the same as before, but the target's address is on the bypass list, so the
    // count stays at 1.
    set_proxy(Json {{"mode", "custom"}, {"url", "socks5h://127.0.0.1:" + std::to_string(socks.port())},
        {"bypass", "localhost, 127.0.0.1, ::1"}});
    ASSERT_TRUE(app.call("send_request", request_args(target.url("/direct"))).ok);
    EXPECT_EQ(tunnels.load(), 1);

    set_proxy(Json {{"mode", "off"}});
    ASSERT_TRUE(app.call("send_request", request_args(target.url("/off"))).ok);
    EXPECT_EQ(tunnels.load(), 1);
}

TEST(SendNetwork, SystemModeFollowsTheDesktopsPacScript)
{
    ASSERT_TRUE(memory_settings);
    // g_settings_new aborts the process when the schema is missing, so its presence is looked up
    // first and the test skipped without it.
    GSettingsSchema* schema = g_settings_schema_source_lookup(
        g_settings_schema_source_get_default(), "org.gnome.system.proxy", TRUE);
    if (!schema)
        GTEST_SKIP() << "the desktop's proxy settings schema is not installed";
    g_settings_schema_unref(schema);
    TestServer target(http_router({{"/", echo_cookies()}}));
    std::atomic<int> tunnels {0};
    TestServer socks(socks5_handler(&tunnels));
    std::string script = "function FindProxyForURL(url, host) {\n"
                         "  if (host == '127.0.0.1' && shExpMatch(url, '*/tunnel*'))\n"
                         "    return 'SOCKS5 127.0.0.1:" +
        std::to_string(socks.port()) +
        "; DIRECT';\n"
        "  return 'DIRECT';\n}\n";
    // The counter and the script are captured by reference, so both are declared before the PAC
    // server and outlive it.
    std::atomic<int> fetches {0};
    TestServer pac(http_router(
        {{"/proxy.pac", [&](const PeerRequest&, PeerConnection& c) {
              ++fetches;
              c.write(http_response(200, "OK", {{"Content-Type", "application/x-ns-proxy-autoconfig"}}, script));
          }}}));
    // Written before the app exists, so its first read already sees automatic mode. The memory
    // backend keeps these values after the object is released, for later tests in the process too.
    GSettings* settings = g_settings_new("org.gnome.system.proxy");
    g_settings_set_string(settings, "mode", "auto");
    g_settings_set_string(settings, "autoconfig-url", pac.url("/proxy.pac").c_str());
    g_object_unref(settings);

    TestApp app;
    auto config = app.call("system_proxy");
    ASSERT_TRUE(config.ok);
    // The bypass entries were not set here: they are the schema's defaults.
    EXPECT_EQ(config.value,
        (Json {{"http", nullptr}, {"https", nullptr}, {"socks", nullptr},
            {"bypass", Json::array({"localhost", "127.0.0.0/8", "::1"})}, {"excludeSimple", false},
            {"pacUrl", pac.url("/proxy.pac")}, {"autoDiscovery", false}}));

    ASSERT_TRUE(app.call("set_network", Json {{"network", Json {{"proxy", Json {{"mode", "system"}}}}}}).ok);
    ASSERT_TRUE(app.call("send_request", request_args(target.url("/tunnel"))).ok);
    EXPECT_EQ(tunnels.load(), 1);
    // The same address is tunnelled again and counted again, so the first tunnel is not reused.
    ASSERT_TRUE(app.call("send_request", request_args(target.url("/tunnel"), "POST")).ok);
    EXPECT_EQ(tunnels.load(), 2);
    ASSERT_TRUE(app.call("send_request", request_args(target.url("/plain"))).ok);
    EXPECT_EQ(tunnels.load(), 2);
    // One download served the three requests: the script is kept, not fetched for each.
    EXPECT_EQ(fetches.load(), 1);
}

TEST(SendNetwork, WithoutADesktopModeTheEnvironmentNamesTheProxies)
{
    ASSERT_TRUE(memory_settings);
    GSettingsSchema* schema = g_settings_schema_source_lookup(
        g_settings_schema_source_get_default(), "org.gnome.system.proxy", TRUE);
    // An earlier test may have left automatic mode behind, so the mode is set to none. Without the
    // schema there is nothing to reset.
    if (schema) {
        g_settings_schema_unref(schema);
        GSettings* settings = g_settings_new("org.gnome.system.proxy");
        g_settings_set_string(settings, "mode", "none");
        g_object_unref(settings);
    }
    struct Variable {
        const char* name;
        const char* value;
    };
    // The lower-case name wins when both are set, so HTTP_PROXY is ignored. An empty value counts
    // as unset, so https_proxy gives way to HTTPS_PROXY.
    std::vector<Variable> variables = {{"http_proxy", "p1:80"}, {"HTTP_PROXY", "ignored:1"}, {"https_proxy", ""},
        {"HTTPS_PROXY", "http://p2:443"}, {"all_proxy", "socks5://p4:1080"},
        {"no_proxy", "localhost,.corp.example ;10.*"}};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* name :
        {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
        // The value is copied at once, since changing the environment may invalidate the pointer.
        // An unset variable is saved as nullopt, so it is later removed again and not set to
        // empty.
        const char* value = std::getenv(name);
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        ::unsetenv(name);
    }
    for (const auto& v : variables)
        ::setenv(v.name, v.value, 1);
    auto source = platform::read_system_proxy_source();
    // Restored before the checks, so a failing one cannot leave the changed variables to later
    // tests.
    for (const auto& [name, value] : saved) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    EXPECT_EQ(source.http, "p1:80");
    EXPECT_EQ(source.https, "http://p2:443");
    EXPECT_EQ(source.socks, "socks5://p4:1080");
    EXPECT_EQ(source.bypass, (std::vector<std::string> {"localhost", ".corp.example", "10.*"}));
    EXPECT_FALSE(source.pac_url);

    // The same entries as the proxy rules read them.
    EXPECT_EQ(http::split_bypass_list("localhost,.corp.example ;10.*"),
        (std::vector<std::string> {"localhost", "corp.example", "10.0.0.0/8"}));
}

TEST(SendNetwork, SettingsAreReadStrictlyAndReplacedWhole)
{
    TestApp app;
    struct Case {
        Json network;
        std::string failure; // empty: accepted
    };
    // Settings may be an object or an array by position: proxy, CA file, client certificates.
    // Missing parts take defaults and unknown keys are ignored, but a fourth element, a null or a
    // wrongly cased mode is refused.
    std::vector<Case> cases = {
        {Json::object(), ""},
        {Json {{"proxy", {{"mode", "custom"}, {"url", "p:1"}}}, {"unknown", 1}}, ""},
        {Json::array({Json::array({"system"}), "ca.pem"}), ""},
        {Json::array({Json::object(), "", Json::array(), 1}),
            "invalid args `network` for command `set_network`: invalid length 4, expected fewer elements in array"},
        {Json {{"proxy", {{"mode", "Custom"}}}},
            "invalid args `network` for command `set_network`: unknown variant `Custom`, expected one of `off`, "
            "`system`, `custom`"},
        {Json {{"caFile", nullptr}},
            "invalid args `network` for command `set_network`: invalid type: null, expected a string"},
        {Json {{"clientCerts", Json::array({"x"})}},
            "invalid args `network` for command `set_network`: invalid type: string \"x\", expected struct ClientCert"},
        {Json("text"),
            "invalid args `network` for command `set_network`: invalid type: string \"text\", expected struct Network"},
    };
    for (const auto& c : cases) {
        auto outcome = app.call("set_network", Json {{"network", c.network}});
        EXPECT_EQ(outcome.ok, c.failure.empty()) << c.network.dump();
        if (!c.failure.empty()) {
            EXPECT_EQ(outcome.failure_text(), c.failure);
        }
    }
    auto state = app.app().states().find<network::NetworkState>();
    auto snapshot = state->snapshot();
    // These values come from the third case, the last one accepted; the five refused after it left
    // the settings untouched.
    EXPECT_EQ(snapshot->proxy.mode, network::ProxyMode::System);
    EXPECT_EQ(snapshot->ca_file, "ca.pem");
    ASSERT_TRUE(
        app.call("set_network", Json {{"network", Json {{"clientCerts", Json::array({Json {{"cert", "c.pem"}}})}}}})
            .ok);
    EXPECT_EQ(snapshot->ca_file, "ca.pem") << "a snapshot keeps its settings";
    auto now = state->snapshot();
    // The new settings name no proxy, so the mode falls back to its default, Off, instead of
    // keeping System.
    EXPECT_EQ(now->proxy.mode, network::ProxyMode::Off);
    ASSERT_EQ(now->client_certs.size(), 1u);
    EXPECT_FALSE(now->client_certs[0].enabled);
}

} // namespace
} // namespace lk::testing
