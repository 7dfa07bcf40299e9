/*
 * Drives execute_request against local test servers and checks the outcome it returns: body,
 * headers, log, timings and failure kind. The transfers share one engine, while servers and cancel
 * flags are made anew for a test or a call. The last two tests need no server: one checks how
 * HttpState drops kept bodies and tracks cancel flags, the other runs cookie and history rows
 * through an in-memory database.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "db/cookie_store.h"
#include "db/database.h"
#include "db/history_store.h"
#include "http/body_buffer.h"
#include "http/executor.h"
#include "http/http_state.h"
#include "http/test_servers.h"
#include "http/transfer_engine.h"

namespace lk::http {
namespace {

using testing::http_response;
using testing::PeerConnection;
using testing::PeerRequest;
using testing::TestServer;

HttpRequest get(const std::string& url)
{
    HttpRequest request;
    request.exec_id = "x";
    request.method = "GET";
    request.url = url;
    return request;
}

CancelFlag fresh_flag() { return std::make_shared<std::atomic<bool>>(false); }

// Built on the first call and kept until the process ends, so a transfer may run on an engine that
// has already served other tests.
TransferEngine& engine()
{
    static TransferEngine shared;
    return shared;
}

TEST(Executor, TheBodyLimitIsExactAndInjectable)
{
    TestServer server(testing::http_router({{"/", [](const PeerRequest&, PeerConnection& c) {
                                                 c.write(http_response(200, "OK", {}, std::string(1000, 'b')));
                                             }}}));
    // The limit is inclusive: a 1000-byte body passes with 1000 and fails with 999.
    auto kept = execute_request(engine(), get(server.url("/")), fresh_flag(), nullptr, TransferLimits {1000});
    ASSERT_TRUE(kept.ok()) << kept.error().message;
    EXPECT_EQ(kept.value().body.size(), 1000u);

    auto over = execute_request(engine(), get(server.url("/")), fresh_flag(), nullptr, TransferLimits {999});
    ASSERT_TRUE(over.is_error());
    EXPECT_EQ(over.error().kind, FailureKind::TooLarge);
    // The text is fixed and names 512 MB even though this call allows 999 bytes.
    EXPECT_EQ(over.error().message, "The response is larger than 512 MB");
    EXPECT_TRUE(over.error().timings);
}

// Bodies of every size arrive byte for byte, with a declared length or chunked
// (kept in blocks of their own until the end).
TEST(Executor, BodiesWithAndWithoutADeclaredLengthArriveWhole)
{
    // Steps through the alphabet by 7, giving a, h, o, v, c and so on. As 7 and 26 share no
    // factor, the 26 letters all appear before the pattern repeats, so a lost or swapped byte
    // shows up.
    auto pattern = [](std::size_t size) {
        std::string out(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            out[i] = static_cast<char>('a' + (i * 7) % 26);
        return out;
    };
    // The sizes cover no body, a single byte, exactly one block, and two full blocks with 7 bytes
    // in a third.
    for (std::size_t size :
        {std::size_t {0}, std::size_t {1}, BodyBuffer::block_size, 2 * BodyBuffer::block_size + 7}) {
        std::string body = pattern(size);
        // The handler refers to body, which is declared before the server and so outlives it
        // within this round of the loop.
        TestServer server([&body](PeerConnection& c) {
            auto request = testing::read_request(c);
            if (!request)
                return;
            if (request->target == "/declared") {
                c.write(http_response(200, "OK", {}, body));
                return;
            }
            c.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
            // An empty body skips this loop, and the closing zero chunk is then the whole body on
            // the wire.
            for (std::size_t at = 0; at < body.size(); at += 70001) {
                std::string piece = body.substr(at, 70001);
                char head[32];
                // Chunk sizes are hexadecimal in HTTP, so a full piece of 70001 bytes is announced
                // as 11171.
                std::snprintf(head, sizeof head, "%zx\r\n", piece.size());
                c.write(head + piece + "\r\n");
            }
            c.write("0\r\n\r\n");
        });
        for (const char* path : {"/declared", "/chunked"}) {
            auto outcome = execute_request(engine(), get(server.url(path)), fresh_flag(), nullptr);
            ASSERT_TRUE(outcome.ok()) << outcome.error().message;
            EXPECT_EQ(outcome.value().meta.body_size, size) << path;
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing both bodies in full.
            EXPECT_TRUE(outcome.value().body == body) << path << " " << size;
        }
    }
}

TEST(Executor, InterimAnswersAndSecondServersAreJudgedAfresh)
{
    // Reads once and answers with letters that are no HTTP status line. It is declared before the
    // second server because the /away handler asks it for its address.
    TestServer raw([](PeerConnection& c) {
        char buffer[4096];
        c.read_some(buffer, sizeof buffer);
        c.write("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    });
    TestServer server(testing::http_router({
        {"/continue",
            [](const PeerRequest&, PeerConnection& c) {
                c.write("HTTP/1.1 100 Continue\r\nX-Interim: 1\r\n\r\n");
                c.write(http_response(200, "OK", {{"X-Final", "1"}}, "done"));
            }},
        {"/away",
            [&](const PeerRequest&, PeerConnection& c) {
                c.write(http_response(302, "Found", {{"Location", raw.url("/")}}, ""));
            }},
    }));
    auto interim = execute_request(engine(), get(server.url("/continue")), fresh_flag(), nullptr);
    ASSERT_TRUE(interim.ok());
    const auto& headers = interim.value().meta.headers;
    // X-Interim belongs to the 100 answer and must not be carried over, which leaves X-Final and
    // one other header.
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0].first, "X-Final");

    auto away = execute_request(engine(), get(server.url("/away")), fresh_flag(), nullptr);
    ASSERT_TRUE(away.is_error());
    // The redirect itself was valid HTTP, so the verdict has to come from the bytes of the server
    // it led to. The message shows the first 16 of its 26 letters.
    EXPECT_EQ(away.error().kind, FailureKind::NotHttp);
    EXPECT_EQ(away.error().message, "ABCDEFGHIJKLMNOP");
}

TEST(Executor, TheTimelineStopsNearItsLimit)
{
    std::string many_headers;
    // A line takes 74 to 77 bytes, so the 3000 of them come to about 230000 bytes, well past the
    // 131072 checked below.
    for (int i = 0; i < 3000; ++i)
        many_headers += "X-Filler-" + std::to_string(i) + ": " + std::string(60, 'v') + "\r\n";
    TestServer server(testing::http_router({
        {"/big",
            [&](const PeerRequest&, PeerConnection& c) {
                c.write("HTTP/1.1 200 OK\r\n" + many_headers + "Content-Length: 2\r\n\r\nok");
            }},
        {"/small", [](const PeerRequest&, PeerConnection& c) { c.write(http_response(200, "OK", {}, "ok")); }},
    }));
    auto big = execute_request(engine(), get(server.url("/big")), fresh_flag(), nullptr);
    ASSERT_TRUE(big.ok()) << big.error().message;
    EXPECT_TRUE(big.value().meta.log_truncated);
    std::size_t logged = 0;
    for (const auto& line : big.value().meta.log)
        logged += line.text.size();
    // The log may pass 131072 bytes by less than 8192, which leaves room for an entry that crosses
    // the limit.
    EXPECT_LT(logged, 131072u + 8192u);
    // The same engine serves a short answer next, so the truncation mark must not stick from one
    // transfer to another.
    auto small = execute_request(engine(), get(server.url("/small")), fresh_flag(), nullptr);
    ASSERT_TRUE(small.ok());
    EXPECT_FALSE(small.value().meta.log_truncated);
}

TEST(Executor, AFailureBeforeTheTransferLeavesTheJarAsLoaded)
{
    // The expected kind is File and not a network failure, so the unreadable body file has to be
    // noticed before a connection to this port can decide the outcome.
    HttpRequest request = get("http://127.0.0.1:9/");
    request.body.kind = OutBody::Kind::File;
    request.body.text = "/no/such/body";
    CookieJar jar;
    jar.loaded = {db::Cookie {"127.0.0.1", false, "/", false, 0, "a", "1", false}};
    auto outcome = execute_request(engine(), request, fresh_flag(), &jar);
    ASSERT_TRUE(outcome.is_error());
    EXPECT_EQ(outcome.error().kind, FailureKind::File);
    // With no transfer run, after still has to equal loaded; a caller that stores after would
    // otherwise lose the cookies it began with.
    EXPECT_EQ(jar.after, jar.loaded);
}

TEST(KeptBodies, OldestGoFirstByCountAndSize)
{
    HttpState state;
    // 41 bodies against room for 40 push out e0, and e1 becomes the oldest one left.
    for (int i = 0; i < 41; ++i)
        state.keep_body(KeptBody {"e" + std::to_string(i), "text", std::make_shared<const std::string>("b")});
    EXPECT_EQ(state.kept_count(), 40u);
    EXPECT_FALSE(state.find_kept_body("e0"));
    EXPECT_TRUE(state.find_kept_body("e1"));

    HttpState sizes;
    // Both entries share one string, yet its size counts for each: 300 MB + 300 MB is too much, so
    // the older entry goes.
    auto big = std::make_shared<const std::string>(300u * 1024 * 1024, 'x');
    sizes.keep_body(KeptBody {"first", "text", big});
    sizes.keep_body(KeptBody {"second", "text", big});
    EXPECT_EQ(sizes.kept_count(), 1u);
    EXPECT_FALSE(sizes.find_kept_body("first"));
    HttpState lone;
    // A body of 600 MB stays when it is alone, so the size limit does not push out the newest
    // entry.
    lone.keep_body(KeptBody {"only", "text", std::make_shared<const std::string>(600u * 1024 * 1024, 'y')});
    EXPECT_EQ(lone.kept_count(), 1u);

    // The result tells whether a send of that id is registered. Registering the same id twice
    // replaces the flag: cancelling then sets the second one, and the holder of the first sees no
    // change.
    EXPECT_FALSE(state.cancel_send("none"));
    auto flag = state.register_send("run");
    auto replacement = state.register_send("run");
    EXPECT_TRUE(state.cancel_send("run"));
    EXPECT_FALSE(flag->load());
    EXPECT_TRUE(replacement->load());
    state.unregister_send("run");
    EXPECT_FALSE(state.cancel_send("run"));
}

TEST(Stores, CookieJarAndHistoryRows)
{
    auto connection = db::Connection::open_memory();
    ASSERT_TRUE(connection.ok());
    auto db = db::init_database(connection.release_value());
    ASSERT_TRUE(db.ok());
    // c refers to the connection reached through this guard, so the guard has to live until the
    // end of the test.
    auto guard = db.value()->lock();
    auto& c = guard.value().connection();
    std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // An expiry equal to the current second already counts as past. Zero and negative values do
    // not expire, so of these cookies just this one is missing from the jar.
    ASSERT_TRUE(db::upsert_cookie(c, {"d", false, "/", false, now, "expired", "1", false}).ok());
    ASSERT_TRUE(db::upsert_cookie(c, {"d", false, "/", false, now + 100, "later", "1", false}).ok());
    ASSERT_TRUE(db::upsert_cookie(c, {"d", false, "/", false, -5, "negative", "1", false}).ok());
    ASSERT_TRUE(db::upsert_cookie(c, {"d", true, "/", true, 0, "session", "1", true}).ok());
    // Same domain, path and name as the row before, so it replaces that row although its flags
    // differ.
    ASSERT_TRUE(db::upsert_cookie(c, {"d", false, "/", false, 0, "session", "2", false}).ok());
    auto jar = db::load_cookie_jar(c);
    ASSERT_TRUE(jar.ok());
    std::vector<std::string> names;
    for (const auto& cookie : jar.value())
        names.push_back(cookie.name + "=" + cookie.value);
    EXPECT_EQ(names, (std::vector<std::string> {"later=1", "negative=1", "session=2"}));
    ASSERT_TRUE(db::delete_cookie(c, "d", "/", "later").ok());
    // Deleting a cookie that is not there succeeds and changes nothing, which leaves 3 - 1 = 2
    // cookies.
    ASSERT_TRUE(db::delete_cookie(c, "d", "/", "absent").ok());
    EXPECT_EQ(db::load_cookie_jar(c).value().size(), 2u);

    db::NewHistoryRow row;
    row.method = "GET";
    row.url = "u";
    row.request = "{}";
    std::string exact(2097152, 'a');
    std::int64_t first = 0, last = 0;
    // 1001 inserts leave 1000 rows: the first row is dropped, so the smallest id becomes first +
    // 1.
    for (int i = 0; i < 1001; ++i) {
        auto id = db::insert_history(c, row);
        ASSERT_TRUE(id.ok());
        if (i == 0)
            first = id.value();
        last = id.value();
    }
    auto count = db::Statement::prepare(c, "SELECT COUNT(*), MIN(id) FROM history");
    ASSERT_TRUE(count.value().step().value());
    EXPECT_EQ(count.value().int64(0), 1000);
    EXPECT_EQ(count.value().int64(1), first + 1);
    // The row holds a view of the string and not a copy, so exact must stay alive and unchanged
    // until the insert is done.
    row.body = std::string_view(exact);
    auto with_body = db::insert_history(c, row);
    auto body = db::load_history_body(c, with_body.value());
    ASSERT_TRUE(body.ok());
    EXPECT_EQ(body.value()->size(), exact.size());
    // A row saved without a body and an id that does not exist both load as an empty value, not as
    // an error.
    EXPECT_FALSE(db::load_history_body(c, last).value());
    EXPECT_FALSE(db::load_history_body(c, -1).value());
}

} // namespace
} // namespace lk::http
