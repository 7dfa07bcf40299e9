/*
 * Runs the WebSocket commands end to end: a `TestApp` dispatches them, a peer on the loopback
 * address answers, and the events are read from the recording shell. Tests mostly open a socket
 * through `connect_to` and then wait for particular events, since the outcome on the wire arrives
 * as events and not as the reply to the command. Clients that share an app have different channel
 * numbers, so their events do not mix.
 */
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "http/test_servers.h"
#include "support/base64.h"
#include "testing/temp_dir.h"
#include "testing/test_app.h"
#include "websocket/sockets.h"
#include "websocket/ws_peer.h"

using namespace lk;
using namespace lk::testing;

namespace {

// Writes each digest byte as two lowercase hex digits, high four bits first: 0xa3 becomes "a3".
std::string sha256_hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// Holds each byte value once, in order, NUL included, so a path that treats binary data as text
// would change or cut it.
std::string all_bytes()
{
    std::string out;
    for (int i = 0; i < 256; ++i)
        out += static_cast<char>(i);
    return out;
}

// Our own sends are recorded as events too, with `out` true, and would match before the echo came
// back. The text is captured by value because the matcher outlives this call.
auto incoming_text(const std::string& text)
{
    return [text](const Json& e) { return e["type"] == "message" && !e["out"].get<bool>() && e["text"] == text; };
}

// A failed assertion leaves just this helper; the calling test goes on.
void set_network(TestApp& app, Json network) { ASSERT_TRUE(app.call("set_network", Json {{"network", network}}).ok); }

// Opens a socket to the echo path and waits until it is connected.
Json connect_to(WsClient& client, const std::string& url)
{
    auto outcome = client.connect(url);
    EXPECT_TRUE(outcome.ok) << outcome.failure_text();
    // Waiting for either type lets a refused connection return without running into the time
    // limit. Callers check which one came.
    return client.wait_for([](const Json& e) { return e["type"] == "connected" || e["type"] == "closed"; });
}

// Sends a text through the echo path and waits for it to come back.
void expect_echo(WsClient& client, const std::string& text)
{
    ASSERT_TRUE(client.send_text(text).ok);
    // The search starts at the first event, so a text already echoed on this socket would match at
    // once; use a new text for each call.
    EXPECT_FALSE(client.wait_for(incoming_text(text)).is_null()) << text;
}

} // namespace

TEST(WebSocket, TextAndBinaryRoundTripsThenCloseWithCodeAndReason)
{
    WsPeer peer;
    TestApp app;
    WsClient echo(app, 1);
    Json connected = connect_to(echo, peer.url("/echo"));
    ASSERT_EQ(connected["type"], "connected") << connected.dump();
    EXPECT_EQ(connected["status"], 101);
    EXPECT_TRUE(connected["ms"].is_number());

    // Two- and three-byte UTF-8 characters, and JSON syntax that must pass through as plain text.
    std::string text = "h\xC3\xA9llo \xE2\x9C\x93 {\"a\":[1,2]}";
    expect_echo(echo, text);
    std::string bytes = all_bytes();
    // Whitespace around the base64 must not make the command refuse it.
    ASSERT_TRUE(echo.send_base64("  " + base64_encode(bytes) + "\n").ok);
    Json back = echo.wait_for(
        [](const Json& e) { return e["type"] == "message" && !e["out"].get<bool>() && e["binary"].get<bool>(); });
    EXPECT_EQ(back["size"], 256);
    // `head` shows the first 32 bytes, 00 to 1f, as hex; `cut` says that the other 224 of the 256
    // are left out.
    EXPECT_EQ(back["head"], "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    EXPECT_EQ(back["cut"], true);
    Json sent = echo.wait_for(
        [](const Json& e) { return e["type"] == "message" && e["out"].get<bool>() && e["binary"].get<bool>(); });
    EXPECT_EQ(sent["size"], 256);

    ASSERT_TRUE(echo.close(4000, "done").ok);
    Json closed = echo.wait_for_type("closed");
    EXPECT_EQ(closed["code"], 4000);
    EXPECT_EQ(closed["reason"], "done");
    EXPECT_EQ(closed["byServer"], false);
    // The closed event comes once the task has left the table.
    EXPECT_EQ(echo.send_text("late").failure_text(), "The socket is not open");
    EXPECT_EQ(echo.close(nullptr, nullptr).failure_text(), "The socket is not open");
    for (const auto& event : echo.events())
        EXPECT_TRUE(event["at"].get<std::int64_t>() > 0);
}

TEST(WebSocket, BytesArriveExactly)
{
    WsPeer peer;
    TestApp app;
    WsClient digest(app, 1);
    ASSERT_EQ(connect_to(digest, peer.url("/digest"))["type"], "connected");
    // 256 + 70000 = 70256 bytes is more than the 65535 that a 16-bit frame length can hold, and
    // the byte 0xff never occurs in valid UTF-8.
    std::string bytes = all_bytes() + std::string(70000, '\xff');
    ASSERT_TRUE(digest.send_base64(base64_encode(bytes)).ok);
    // The length is given because the constructor would otherwise stop at the NUL: 4 emoji bytes,
    // 11 of text, the NUL and 4 more make 20.
    std::string text("\xF0\x9F\x98\x80 emoji and \x00 nul", 20);
    ASSERT_TRUE(digest.send_text(text).ok);
    // The reply names the message kind and the digest of what arrived, so a cut or altered payload
    // cannot match.
    EXPECT_FALSE(digest.wait_for(incoming_text("binary:" + sha256_hex(bytes))).is_null());
    EXPECT_FALSE(digest.wait_for(incoming_text("text:" + sha256_hex(text))).is_null());
}

TEST(WebSocket, SendAndCloseTextsWithoutASocket)
{
    TestApp app;
    WsClient nobody(app, 1, "no-such-socket");
    EXPECT_EQ(nobody.send_text("hi").failure_text(), "The socket is not open");
    EXPECT_EQ(nobody.close(1000, "").failure_text(), "The socket is not open");
    // Failures name a symbol by its byte value: "!" is 33 at offset 2. In "AB==" the "B" (66)
    // stands for the bits 000001, of which the low four lie beyond the single decoded byte and
    // must be zero. The last row is well formed and so gets as far as the socket lookup.
    struct Case {
        std::string base64;
        std::string failure;
    };
    // Bad base64 fails before the lookup.
    for (const Case& c : std::vector<Case> {{"AAEC/w=", "Not base64: Invalid input length."},
             {"AA!C", "Not base64: Invalid symbol 33, offset 2."},
             {"AB==", "Not base64: Invalid last symbol 66, offset 1."}, {"A=BC", "Not base64: Invalid padding."},
             {"AAEC/w==", "The socket is not open"}})
        EXPECT_EQ(nobody.send_base64(c.base64).failure_text(), c.failure) << c.base64;
}

TEST(WebSocket, OnlyWebSocketAddressesOpen)
{
    TestApp app;
    WsClient client(app, 1);
    // The command succeeds even for an address it cannot use; the failure arrives as an error
    // event, along with a closed event whose code is null.
    ASSERT_TRUE(client.connect("http://127.0.0.1:1/echo").ok);
    EXPECT_EQ(
        client.wait_for_type("error")["message"], "The URL is not valid: a WebSocket URL starts with ws:// or wss://");
    EXPECT_EQ(client.wait_for_type("closed")["code"], nullptr);
}

TEST(WebSocket, UserHeadersAndProtocolsReachTheHandshake)
{
    WsPeer peer;
    TestApp app;
    WsClient client(app, 1);
    // `Upgrade` belongs to the handshake itself, so the user's value for it must not reach the
    // server, while the other two must.
    Json headers = Json::array({{{"key", "Cookie"}, {"value", "session=abc"}}, {{"key", "X-Trace"}, {"value", "7"}},
        {{"key", "Upgrade"}, {"value", "nonsense"}}});
    ASSERT_TRUE(client.connect(peer.url("/headers"), Json {{"headers", headers}}).ok);
    Json message = client.wait_for_type("message");
    auto received = parse_json(message["text"].get<std::string>()).release_value();
    // Joins all values received under a name, so a header that was sent twice shows up as two
    // entries and fails the comparison.
    auto value_of = [&](const std::string& name) {
        std::string out;
        for (const auto& pair : received)
            if (pair[0] == name)
                out += pair[1].get<std::string>() + ";";
        return out;
    };
    EXPECT_EQ(value_of("Cookie"), "session=abc;");
    EXPECT_EQ(value_of("X-Trace"), "7;");
    EXPECT_EQ(value_of("Upgrade"), "websocket;");
    EXPECT_EQ(value_of("Host"), "127.0.0.1:" + std::to_string(peer.port()) + ";");
}

TEST(WebSocket, HandshakeRefusedWithStatusAndHeaders)
{
    WsPeer peer;
    TestApp app;
    WsClient client(app, 1);
    ASSERT_TRUE(client.connect(peer.url("/deny")).ok);
    Json error = client.wait_for_type("error");
    EXPECT_EQ(error["status"], 401);
    EXPECT_NE(error["message"].get<std::string>().find("401"), std::string::npos);
    bool challenged = false;
    // Each header is a [name, value] pair; comparing just the value makes the letter case of the
    // name irrelevant.
    for (const auto& header : error["headers"])
        challenged = challenged || header[1] == "Basic realm=\"sockets\"";
    EXPECT_TRUE(challenged) << error.dump();
    EXPECT_EQ(client.wait_for_type("closed")["code"], nullptr);
}

TEST(WebSocket, ServerClosesWithEachCodeClass)
{
    WsPeer peer;
    TestApp app;
    // Each round gets its own channel: on a shared one the wait would find the closed event of the
    // round before.
    std::uint64_t channel = 1;
    // The protocol itself defines the codes from 1000 to 1011 used here; 3000 and 4999 are the
    // ends of the range left to libraries and applications.
    for (int code : {1000, 1001, 1008, 1011, 3000, 4999}) {
        WsClient client(app, channel++);
        ASSERT_EQ(connect_to(client, peer.url("/close/" + std::to_string(code)))["type"], "connected");
        Json closed = client.wait_for_type("closed");
        EXPECT_EQ(closed["code"], code);
        EXPECT_EQ(closed["reason"], "bye");
        EXPECT_EQ(closed["byServer"], true);
    }
}

TEST(WebSocket, MessageOverTheCapClosesWithAnError)
{
    WsPeer peer;
    TestApp app;
    WsClient client(app, 1);
    ASSERT_TRUE(client.connect(peer.url("/big")).ok);
    Json error = client.wait_for_type("error");
    EXPECT_NE(error["message"].get<std::string>().find("16 MiB"), std::string::npos) << error.dump();
    // 1009 is the protocol's code for a message that is too big.
    EXPECT_EQ(client.wait_for_type("closed")["code"], 1009);
    // Nothing of the oversized message may reach the page, not even a shortened event.
    for (const auto& event : client.events())
        EXPECT_NE(event["type"], "message");
}

TEST(WebSocket, AServerThatIgnoresTheCloseHandshakeIsDroppedAfterADeadline)
{
    // The old wait had no end (after our 1007) or took the 30 s opening limit.
    struct Case {
        const char* path;
        bool user_closes;
        Json code;
    };
    WsPeer peer;
    TestApp app;
    std::uint64_t channel = 1;
    // In the first round the client starts the close itself over invalid text and, with no close
    // frame coming back, reports 1006, the code for a connection that ended without one. In the
    // second the user's own code, 4001, is kept although the server never confirms it.
    for (const auto& c : {Case {"/deaf/bad-utf8", false, 1006}, Case {"/deaf", true, 4001}}) {
        SCOPED_TRACE(c.path);
        WsClient client(app, channel++);
        ASSERT_EQ(connect_to(client, peer.url(c.path))["type"], "connected");
        auto began = std::chrono::steady_clock::now();
        if (c.user_closes) {
            ASSERT_TRUE(client.close(4001, "leaving").ok);
        }
        Json closed = client.wait_for_type("closed");
        // 20 s lies below the 30 s opening limit, so a wait that fell back to that limit would
        // fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));
        EXPECT_EQ(closed["code"], c.code) << closed.dump();
        EXPECT_EQ(closed["byServer"], false);
        EXPECT_EQ(client.send_text("late").failure_text(), "The socket is not open");
    }
}

TEST(WebSocket, FragmentsJoinAndPingsAreAnswered)
{
    WsPeer peer;
    TestApp app;
    WsClient client(app, 1);
    ASSERT_TRUE(client.connect(peer.url("/fragments")).ok);
    // The parts must arrive as one message event, not as several.
    EXPECT_FALSE(client.wait_for(incoming_text("abcdef")).is_null());
    EXPECT_FALSE(client.wait_for(incoming_text("pong seen")).is_null());
}

TEST(WebSocket, ServerThatNeverAnswersTimesOut)
{
    // Reads and discards what arrives but never writes, so the TCP connection opens while the
    // handshake stays unanswered and the 200 ms limit has to end it. The loop stops once the
    // client is gone.
    TestServer silent([](PeerConnection& connection) {
        char buffer[1024];
        while (connection.read_some(buffer, sizeof buffer) > 0) {
        }
    });
    TestApp app;
    WsClient client(app, 1);
    ASSERT_TRUE(client.connect("ws://127.0.0.1:" + std::to_string(silent.port()) + "/", Json {{"timeoutMs", 200}}).ok);
    EXPECT_NE(
        client.wait_for_type("error")["message"].get<std::string>().find("did not answer in time"), std::string::npos);
    EXPECT_EQ(client.wait_for_type("closed")["code"], nullptr);
}

TEST(WebSocket, TlsWithTheCaFileAndTheVerifySetting)
{
    WsPeer peer({.on = true, .client_ca = false});
    TestApp app;
    // The same server certificate is met three times: with an unknown issuer, with verification
    // off for one socket, and with the issuer set as `caFile`. That setting stays in the app, so
    // the case that must fail comes first.
    WsClient unknown(app, 1);
    ASSERT_EQ(connect_to(unknown, peer.url("/echo"))["type"], "closed");
    // The closed event has been seen already, but the wait scans from the first event and still
    // finds the error.
    EXPECT_NE(unknown.wait_for_type("error")["message"].get<std::string>().find("TLS"), std::string::npos);

    WsClient unchecked(app, 2);
    ASSERT_TRUE(unchecked.connect(peer.url("/echo"), Json {{"verifyTls", false}}).ok);
    ASSERT_EQ(unchecked.wait_for_type("connected")["status"], 101);
    expect_echo(unchecked, "not verified");

    set_network(app, Json {{"caFile", TestCa::shared().ca_cert.string()}});
    WsClient trusted(app, 3);
    ASSERT_EQ(connect_to(trusted, peer.url("/echo"))["type"], "connected");
    expect_echo(trusted, "secure");
}

TEST(WebSocket, ClientCertificateOfTheHost)
{
    WsPeer peer({.on = true, .client_ca = true});
    TestApp app;
    const auto& ca = TestCa::shared();
    // The certificate entry is matched by host, so it names the same address as the peer's URL.
    set_network(app,
        Json {{"caFile", ca.ca_cert.string()},
            {"clientCerts",
                Json::array({{{"host", "127.0.0.1"}, {"cert", ca.client_p12.string()}, {"passphrase", "secret"},
                    {"enabled", true}}})}});
    WsClient client(app, 1);
    ASSERT_EQ(connect_to(client, peer.url("/echo"))["type"], "connected") << client.events().back().dump();
    expect_echo(client, "with a certificate");
}

TEST(WebSocket, ThroughAnHttpProxyWithBasicAuthAndASocks5Proxy)
{
    WsPeer peer;
    TempDir conf;
    std::uint16_t proxy_port = free_port();
    std::ofstream(conf / "tinyproxy.conf") << "Port " << proxy_port << "\nListen 127.0.0.1\nTimeout 30\n"
                                           << "BasicAuth user s3cret\nAllow 127.0.0.1\nMaxClients 20\n";
    ChildProcess tinyproxy({"tinyproxy", "-d", "-c", (conf / "tinyproxy.conf").string()});
    // The proxy runs as a separate process; a connection made before it listens would fail.
    ASSERT_TRUE(wait_for_port(proxy_port, 5000));
    std::atomic<int> tunnels {0};
    TestServer socks(socks5_handler(&tunnels));
    TestApp app;

    // This proxy address has no scheme and must be taken as an HTTP proxy; the next one spells the
    // scheme out.
    set_network(app,
        Json {{"proxy",
            {{"mode", "custom"}, {"url", "127.0.0.1:" + std::to_string(proxy_port)}, {"username", "user"},
                {"password", "s3cret"}}}});
    WsClient proxied(app, 1);
    ASSERT_EQ(connect_to(proxied, peer.url("/echo"))["type"], "connected") << proxied.events().back().dump();
    expect_echo(proxied, "via the proxy");

    // The new setting counts for the next connection. A wrong password must surface as a refused
    // tunnel and not fall back to a direct connection.
    set_network(app,
        Json {{"proxy",
            {{"mode", "custom"}, {"url", "http://127.0.0.1:" + std::to_string(proxy_port)}, {"username", "user"},
                {"password", "wrong"}}}});
    WsClient refused(app, 2);
    ASSERT_EQ(connect_to(refused, peer.url("/echo"))["type"], "closed");
    EXPECT_NE(refused.wait_for_type("error")["message"].get<std::string>().find("The proxy refused the tunnel"),
        std::string::npos);

    // By the usual convention socks5h leaves name resolution to the proxy and socks5 resolves
    // first; both must reach the peer.
    for (const char* scheme : {"socks5h", "socks5"}) {
        set_network(app,
            Json {{"proxy",
                {{"mode", "custom"}, {"url", std::string(scheme) + "://127.0.0.1:" + std::to_string(socks.port())}}}});
        WsClient tunnelled(app, scheme == std::string("socks5h") ? 3 : 4);
        ASSERT_EQ(connect_to(tunnelled, peer.url("/echo"))["type"], "connected") << tunnelled.events().back().dump();
        expect_echo(tunnelled, std::string("via ") + scheme);
    }
    // One tunnel for each scheme shows that neither socket went straight to the peer, which the
    // echoes alone would not reveal.
    EXPECT_EQ(tunnels.load(), 2);
}

TEST(WebSocket, ClosingEverySocketSaysGoingAway)
{
    WsPeer peer;
    TestApp app;
    WsClient first(app, 1);
    WsClient second(app, 2);
    ASSERT_EQ(connect_to(first, peer.url("/echo"))["type"], "connected");
    ASSERT_EQ(connect_to(second, peer.url("/echo"))["type"], "connected");
    auto sockets = app.app().states().find<websocket::Sockets>();
    sockets->close_all(1001, std::chrono::seconds(30));
    // The table must be empty as soon as `close_all` returns, so this is checked before waiting
    // for any event.
    EXPECT_EQ(sockets->size(), 0u);
    EXPECT_EQ(first.wait_for_type("closed")["code"], 1001);
    EXPECT_EQ(second.wait_for_type("closed")["code"], 1001);
}
