/*
 * Drives send_request into failure, mostly against live local peers, and checks what the caller
 * and the history table get. Small handlers play the peers: one answers fixed bytes, one speaks
 * first, one stays silent until the client leaves. A table of cases pairs a URL, body and options
 * with the expected error kind, and the row written for a failure must agree with the error
 * returned. A cancelled send is tested apart, since it must leave no row.
 */
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "db/sqlite.h"
#include "http/http_test_support.h"

namespace lk::testing {
namespace {

// A peer that answers whatever arrives with fixed bytes and closes.
TestServer::Handler raw_answer(std::string bytes)
{
    return [bytes](PeerConnection& connection) {
        char buffer[4096];
        // One read is enough, since the answer does not depend on the request. With empty bytes
        // nothing is sent before the handler ends, which gives the empty reply case.
        connection.read_some(buffer, sizeof buffer);
        connection.write(bytes);
    };
}

// A peer that speaks first, like an SSH server.
TestServer::Handler banner(std::string bytes)
{
    return [bytes](PeerConnection& connection) {
        connection.write(bytes);
        char buffer[4096];
        connection.read_some(buffer, sizeof buffer);
    };
}

// A peer that takes the request and never answers, until the client goes away.
TestServer::Handler silent()
{
    return [](PeerConnection& connection) {
        char buffer[4096];
        while (connection.read_some(buffer, sizeof buffer) > 0) {
        }
    };
}

std::int64_t history_rows(TestApp& app)
{
    auto guard = app.db()->lock();
    auto count = db::Statement::prepare(guard.value().connection(), "SELECT COUNT(*) FROM history");
    (void)count.value().step();
    return count.value().int64(0);
}

TEST(SendFailures, EachKindComesFromARealPeer)
{
    // The length 7 is given because the bytes include a zero, at which a plain C string would end
    // after three. The matching case expects the same seven bytes in hex at the start of its
    // message.
    TestServer tls_alert(raw_answer(std::string("\x15\x03\x03\x00\x02\x02\x28", 7)));
    TestServer ssh(banner("SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n"));
    TestServer empty_reply(raw_answer(""));
    TestServer hang(silent());
    TestServer loop(
        http_router({{"/", [](const PeerRequest& request, PeerConnection& connection) {
                          // Adds an x each time, so /r leads to /rx and that to /rxx. With
                          // maxRedirects at 2, the redirect that /rxx answers is one too many.
                          connection.write(http_response(302, "Found", {{"Location", request.target + "x"}}, ""));
                      }}}));
    TestServer untrusted(http_router({{"/",
                             [](const PeerRequest&, PeerConnection& connection) {
                                 connection.write(http_response(200, "OK", {}, "secret"));
                             }}}),
        TlsFiles {TestCa::shared().server_cert, TestCa::shared().server_key, std::nullopt});
    TestServer huge_header(
        http_router({{"/", [](const PeerRequest&, PeerConnection& connection) {
                          connection.write(http_response(200, "OK", {{"X-Big", std::string(150000, 'a')}}, "ok"));
                      }}}));
    std::uint16_t h2c_port = free_port();
    ChildProcess nghttpd({"nghttpd", "--no-tls", "-a", "127.0.0.1", std::to_string(h2c_port)});
    // Without this wait the send could reach the port before nghttpd listens, and the case would
    // fail as connect instead of http2_only.
    ASSERT_TRUE(wait_for_port(h2c_port, 5000));
    std::uint16_t closed_port = free_port();

    TestApp app;
    TempDir files;
    struct Case {
        const char* name;
        std::string url;
        Json body;
        Json options;
        std::string kind;
        std::string message_start; // empty: any non-empty message
        // Whether the error carries a timings object. It is false where a file is missing; a
        // directory given as body file fails at the read instead, and there timings exist.
        bool timings;
    };
    std::vector<Case> cases = {
        {"file scheme refused", "file:///etc/passwd", Json {{"kind", "none"}}, Json::object(), "url", "", true},
        {"other protocol refused", "gopher://127.0.0.1:" + std::to_string(closed_port) + "/", Json {{"kind", "none"}},
            Json::object(), "url", "", true},
        {"malformed", "http://[::1/", Json {{"kind", "none"}}, Json::object(), "url", "", true},
        {"unknown host", "http://no-such-host.invalid/", Json {{"kind", "none"}}, Json::object(), "dns", "", true},
        {"nothing listens", "http://127.0.0.1:" + std::to_string(closed_port) + "/", Json {{"kind", "none"}},
            Json::object(), "connect", "", true},
        {"untrusted certificate", untrusted.url("/"), Json {{"kind", "none"}}, Json::object(), "tls", "", true},
        {"time limit", hang.url("/"), Json {{"kind", "none"}}, Json {{"timeoutMs", 300}}, "timeout", "", true},
        {"redirect loop", loop.url("/r"), Json {{"kind", "none"}}, Json {{"maxRedirects", 2}}, "redirects", "", true},
        {"missing body file", empty_reply.url("/"), Json {{"kind", "file"}, {"path", (files / "missing.bin").string()}},
            Json::object(), "file", "Cannot open " + (files / "missing.bin").string() + ": No such file", false},
        {"unreadable body file", empty_reply.url("/"), Json {{"kind", "file"}, {"path", files.path().string()}},
            Json::object(), "file", "Cannot read " + files.path().string() + ": Is a directory", true},
        {"missing multipart file", empty_reply.url("/"),
            Json {{"kind", "multipart"}, {"parts", Json::array({Json {{"name", "f"}, {"filePath", "/no/such/file"}}})}},
            Json::object(), "file", "File not found: /no/such/file", false},
        {"TLS answer to plain HTTP", tls_alert.url("/"), Json {{"kind", "none"}}, Json::object(), "expects_tls",
            "15 03 03 00 02 02 28", true},
        {"HTTP/2-only peer", "http://127.0.0.1:" + std::to_string(h2c_port) + "/", Json {{"kind", "none"}},
            Json::object(), "http2_only", "00 00", true},
        {"SSH banner", ssh.url("/"), Json {{"kind", "none"}}, Json::object(), "not_http", "SSH-2.0-OpenSSH_", true},
        {"empty reply", empty_reply.url("/"), Json {{"kind", "none"}}, Json::object(), "network", "", true},
        {"header over 100 KB", huge_header.url("/"), Json {{"kind", "none"}}, Json::object(), "too_large",
            "The server sent a response header larger than 100 KB", true},
    };
    // Counts one row per case; the total at the end shows that no send wrote a second one.
    std::int64_t rows = 0;
    for (const auto& c : cases) {
        Json args = request_args(c.url, "POST", c.body, c.options);
        args["history"] = history_arg(c.name);
        auto outcome = app.call("send_request", args);
        ASSERT_FALSE(outcome.ok) << c.name;
        const Json& error = outcome.failure;
        ASSERT_TRUE(error.is_object()) << c.name;
        EXPECT_EQ(error["kind"], c.kind) << c.name << ": " << error.dump();
        std::string message = error["message"];
        EXPECT_FALSE(message.empty()) << c.name;
        // Cases without a fixed text need just a non-empty message; the others are compared by
        // their start, which leaves room for detail after it.
        if (!c.message_start.empty()) {
            EXPECT_TRUE(message.starts_with(c.message_start)) << c.name << ": " << message;
        }
        EXPECT_EQ(error["timings"].is_object(), c.timings) << c.name << ": " << error.dump();
        EXPECT_TRUE(error["historyId"].is_number_integer()) << c.name;
        ++rows;

        // The guard is local to the loop body, so the database is unlocked again before the next
        // send.
        auto guard = app.db()->lock();
        auto row = db::Statement::prepare(guard.value().connection(),
            "SELECT status, duration_ms, size, error, response, body FROM history WHERE id = ?1");
        row.value().bind(1, error["historyId"].get<std::int64_t>());
        ASSERT_TRUE(row.value().step().value());
        auto& r = row.value();
        // Columns count from 0 in the order of the SELECT, so status, size, response and body must
        // be null for a failed send, while column 3 holds the error text.
        EXPECT_TRUE(r.is_null(0) && r.is_null(2) && r.is_null(4) && r.is_null(5)) << c.name;
        EXPECT_EQ(r.text(3), message);
        EXPECT_EQ(r.is_null(1), !c.timings) << c.name;
    }
    EXPECT_EQ(history_rows(app), rows);
}

TEST(SendFailures, CancelStopsATransferAndWritesNoHistory)
{
    // A promise can be set once, so the handler relies on a single request reaching it; a second
    // one would make set_value throw.
    std::promise<void> arrived;
    std::promise<void> closed;
    TestServer hang([&](PeerConnection& connection) {
        if (!read_request(connection))
            return;
        arrived.set_value();
        char buffer[256];
        while (connection.read_some(buffer, sizeof buffer) > 0) {
        }
        closed.set_value();
    });
    TestApp app;
    Json args = request_args(hang.url("/slow"));
    args["request"]["execId"] = "to-cancel";
    args["history"] = history_arg("cancelled");
    EXPECT_EQ(app.call("cancel_request", Json {{"execId", "to-cancel"}}).value, false);

    // app.call blocks until the send ends, so the cancel has to come from another thread. It waits
    // for the request to arrive, since an earlier cancel could find no entry and answer false.
    std::thread canceller([&] {
        arrived.get_future().wait();
        EXPECT_EQ(app.call("cancel_request", Json {{"execId", "to-cancel"}}).value, true);
    });
    auto outcome = app.call("send_request", args);
    // Joined before the first ASSERT that follows, because an early return with a joinable thread
    // would end the process.
    canceller.join();
    // The server saw the connection close: the cancel ended the transfer, not a timeout.
    closed.get_future().wait();
    ASSERT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.failure["kind"], "cancelled");
    EXPECT_EQ(outcome.failure["message"], "Request cancelled");
    // History was asked for in args, so the null id and the empty table come from the cancel.
    EXPECT_TRUE(outcome.failure["historyId"].is_null());
    EXPECT_EQ(history_rows(app), 0);
    // The entry is gone once the send ended.
    EXPECT_EQ(app.call("cancel_request", Json {{"execId", "to-cancel"}}).value, false);
}

} // namespace
} // namespace lk::testing
