/*
 * Drives the app's commands against small local HTTP servers and checks event streams, decoded
 * bodies, saved files and later lookups of a body. The route builders at the top run on the
 * server's connection threads, while `app.call` blocks the test thread until the request has
 * ended. A streamed request therefore has its progress watched from elsewhere: from inside the
 * route, or from a second thread. The recording shell is the meeting point, since the batches sent
 * to a channel are counted there. Results are then read back by `execId`, by history id or
 * straight from the database.
 */
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include "db/sqlite.h"
#include "http/http_state.h"
#include "http/http_test_support.h"
#include "shell/recording_shell.h"

namespace lk::testing {
namespace {

using namespace std::chrono_literals;

// Frames data as one HTTP chunk: the byte count in hex, the data, then a line break. The nine
// bytes of "data: 0\n\n" become "9\r\ndata: 0\n\n\r\n". Empty data would give "0\r\n\r\n", which
// ends the body, so pass at least one byte.
std::string chunk(std::string_view data)
{
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return std::string(size) + std::string(data) + "\r\n";
}

// Streams events in two parts: three events, a call to `between`, two more, then the end.
Route events_in_two_parts(std::function<void()> between)
{
    // `between` is copied into the route and runs on the connection's thread, so the second part
    // stays unsent for as long as it blocks.
    return [between](const PeerRequest&, PeerConnection& connection) {
        // The odd letter case and the charset parameter are deliberate: the type must still be
        // recognised as an event stream.
        connection.write("HTTP/1.1 200 OK\r\nContent-Type: Text/Event-Stream; charset=utf-8\r\n"
                         "Transfer-Encoding: chunked\r\n\r\n");
        // Covers a byte order mark before the first field, an event without an id, a named event,
        // and \r\n line ends mixed with \n.
        connection.write(chunk("\xEF\xBB\xBFid: 1\ndata: one\n\ndata: two\n\nevent: tick\ndata: three\r\n\r\n"));
        between();
        // The chunk border falls inside a word: "fo" and "ur" must be joined to "four", in the
        // same event that carries the retry value.
        connection.write(chunk("retry: 3000\ndata: fo"));
        // The comment block between the two events holds no data and must not count as an event.
        connection.write(chunk("ur\n\n: comment\n\ndata: five\n\n"));
        // No blank line follows, so this event stays incomplete when the body ends. It must be
        // missing from the events yet present in the kept body.
        connection.write(chunk("data: never dispatched\n"));
        connection.write("0\r\n\r\n");
    };
}

// Waits until the channel has carried at least `count` events, however they were batched.
bool wait_for_events(const shell::RecordingShell& shell, std::uint64_t channel, std::size_t count)
{
    // `messages` is the number of batches to wait for, one more on each pass. With batches of two
    // and one events and a `count` of 3, the first pass finds 2 and goes on, the second finds 3
    // and returns.
    for (std::size_t messages = 1;; ++messages) {
        // The bound only keeps a broken build from hanging.
        if (!shell.wait_for_channel(channel, messages, 60000))
            return false;
        // Counted afresh on each pass, because the loop walks the whole message list again; a
        // running total would count early batches twice.
        std::size_t events = 0;
        for (const auto& batch : shell.channel_messages(channel))
            events += batch.size();
        if (events >= count)
            return true;
    }
}

// Streams until the client goes away.
Route endless_events()
{
    return [](const PeerRequest&, PeerConnection& connection) {
        connection.write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n");
        // A failed write is the only way out, so the closing zero chunk is not sent. The pause
        // keeps the stream from flooding the client.
        for (int i = 0; connection.write(chunk("data: " + std::to_string(i) + "\n\n")); ++i)
            std::this_thread::sleep_for(10ms);
    };
}

std::string gzip(const std::string& input)
{
    z_stream stream {};
    // Window bits of 31 are 15 for the largest window plus 16, which makes zlib write a gzip
    // header and trailer instead of its own.
    deflateInit2(&stream, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // One `deflate` call has to finish the job, so the buffer is sized for the worst case, with
    // extra room for the gzip wrapping.
    std::string out(compressBound(input.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string brotli(const std::string& input)
{
    // `size` goes in as the capacity of the buffer and comes back as the number of bytes written,
    // which the final resize relies on.
    std::size_t size = BrotliEncoderMaxCompressedSize(input.size());
    std::string out(size, '\0');
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, input.size(),
        reinterpret_cast<const uint8_t*>(input.data()), &size, reinterpret_cast<uint8_t*>(out.data()));
    out.resize(size);
    return out;
}

std::string zstd(const std::string& input)
{
    std::string out(ZSTD_compressBound(input.size()), '\0');
    // The compression runs first, into the full-size buffer; its result, the compressed length,
    // then trims the string.
    out.resize(ZSTD_compress(out.data(), out.size(), input.data(), input.size(), 3));
    return out;
}

TEST(SendStreams, EventsArriveInBatchesInOrderAndTheStreamIsKept)
{
    TestApp app;
    // Atomic because the server's thread writes it and the test thread reads it.
    std::atomic<bool> first_part_delivered = false;
    // The route refers to `app` and the flag, so the server is declared after both: it is
    // destroyed first and joins its threads while they still exist.
    TestServer server(http_router({{"/events", events_in_two_parts([&] {
                                        // The rest follows once the first events reached the page.
                                        first_part_delivered = wait_for_events(app.shell(), 7, 3);
                                    })}}));
    Json args = request_args(server.url("/events"));
    args["onEvents"] = Json {{"channel", 7u}};
    args["history"] = history_arg("stream");
    auto outcome = app.call("send_request", args);
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    ASSERT_TRUE(first_part_delivered);
    // Five events: the one split over two chunks counts once, the comment and the unfinished last
    // event not at all.
    EXPECT_EQ(outcome.value["stream"], (Json {{"events", 5}, {"end", "closed"}}));

    auto messages = app.shell().channel_messages(7);
    std::vector<Json> events;
    // Runs parallel to `events`: `batch_of[i]` is the index of the channel message that carried
    // event i.
    std::vector<std::size_t> batch_of;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        ASSERT_TRUE(messages[i].is_array());
        EXPECT_FALSE(messages[i].empty());
        for (const auto& event : messages[i]) {
            events.push_back(event);
            batch_of.push_back(i);
        }
    }
    std::vector<std::string> data;
    for (const auto& event : events)
        data.push_back(event["data"]);
    ASSERT_EQ(data, (std::vector<std::string> {"one", "two", "three", "four", "five"}));
    // The first events went out while the stream was still open, in a batch of their own.
    EXPECT_LT(batch_of[2], batch_of[3]);
    const Json& first = events[0];
    // Compared as a list, so the order of the keys is checked as well as their names.
    std::vector<std::string> keys;
    for (const auto& [key, value] : first.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> {"at", "event", "data", "id", "retry", "size", "cut"}));
    EXPECT_EQ(first["id"], "1");
    EXPECT_EQ(first["event"], "message");
    // The id "1" of the first event is not carried over to the next one, which sent none.
    EXPECT_EQ(events[1]["id"], nullptr);
    EXPECT_EQ(events[2]["event"], "tick");
    EXPECT_GT(first["at"].get<std::int64_t>(), 1600000000000);
    EXPECT_EQ(events[3]["retry"], 3000);

    auto body = app.call("response_body", Json {{"execId", args["request"]["execId"]}, {"pretty", false}});
    std::string raw(body.bytes.begin(), body.bytes.end());
    // The kept body is the stream as sent, without the chunk framing: the byte order mark and the
    // incomplete event are both still there.
    EXPECT_TRUE(raw.starts_with("\xEF\xBB\xBFid: 1\n"));
    EXPECT_TRUE(raw.ends_with("data: never dispatched\n"));
    EXPECT_TRUE(outcome.value["historyId"].is_number_integer());
}

TEST(SendStreams, CancellingAStreamEndsItAsStoppedAndKeepsIt)
{
    TestServer server(http_router({{"/events", endless_events()}}));
    TestApp app;
    Json args = request_args(server.url("/events"));
    // A fixed id, so that the other thread can name the request while `send_request` is still
    // running.
    args["request"]["execId"] = "stream-to-stop";
    args["onEvents"] = Json {{"channel", 9u}};
    args["history"] = history_arg("stopped stream");
    // Needs its own thread, as the call below does not return until the endless stream is stopped.
    std::thread canceller([&] {
        // Waiting for two batches makes sure the cancel meets a stream that is already delivering.
        app.shell().wait_for_channel(9, 2, 60000);
        app.call("cancel_request", Json {{"execId", "stream-to-stop"}});
    });
    auto outcome = app.call("send_request", args);
    // Joined before the first ASSERT: a failing one returns from the test, and destroying a thread
    // that is still joinable ends the process.
    canceller.join();
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    EXPECT_EQ(outcome.value["stream"]["end"], "stopped");
    EXPECT_FALSE(outcome.value["stream"].contains("message"));
    std::uint64_t delivered = 0;
    for (const auto& batch : app.shell().channel_messages(9))
        delivered += batch.size();
    // The reported count must match what reached the page, so a cancel may neither drop a counted
    // event nor deliver an uncounted one.
    EXPECT_EQ(outcome.value["stream"]["events"].get<std::uint64_t>(), delivered);
    EXPECT_TRUE(outcome.value["historyId"].is_number_integer());
}

TEST(SendStreams, AnEventStreamWithoutChannelIsAPlainBody)
{
    // Same stream as in the first test, with nothing to wait for between the parts; the missing
    // `onEvents` alone makes the difference.
    TestServer server(http_router({{"/events", events_in_two_parts([] {})}}));
    TestApp app;
    auto outcome = app.call("send_request", request_args(server.url("/events")));
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    EXPECT_FALSE(outcome.value.contains("stream"));
    EXPECT_EQ(outcome.value["bodyKind"], "text");
}

TEST(SendStreams, CompressedBodiesAreKeptDecoded)
{
    const std::string text = R"({"greeting":"hello","items":[1,2,3]})";
    TestServer server(http_router({
        {"/gzip",
            [&](const PeerRequest&, PeerConnection& c) {
                c.write(http_response(
                    200, "OK", {{"Content-Encoding", "gzip"}, {"Content-Type", "application/json"}}, gzip(text)));
            }},
        {"/br",
            [&](const PeerRequest&, PeerConnection& c) {
                c.write(http_response(
                    200, "OK", {{"Content-Encoding", "br"}, {"Content-Type", "application/json"}}, brotli(text)));
            }},
        {"/zstd",
            [&](const PeerRequest&, PeerConnection& c) {
                c.write(http_response(
                    200, "OK", {{"Content-Encoding", "zstd"}, {"Content-Type", "application/json"}}, zstd(text)));
            }},
    }));
    TestApp app;
    for (const char* path : {"/gzip", "/br", "/zstd"}) {
        Json args = request_args(server.url(path));
        auto outcome = app.call("send_request", args);
        ASSERT_TRUE(outcome.ok) << path << outcome.failure_text();
        // The size is that of the decoded text, 36 bytes, not of what went over the wire.
        EXPECT_EQ(outcome.value["bodySize"], text.size()) << path;
        auto body = app.call("response_body", Json {{"execId", args["request"]["execId"]}, {"pretty", true}});
        EXPECT_EQ(std::string(body.bytes.begin(), body.bytes.end()),
            "{\n  \"greeting\": \"hello\",\n  \"items\": [\n    1,\n    2,\n    3\n  ]\n}")
            << path;
    }
}

TEST(SendStreams, ASavedBodyGoesToItsFileAndTheHistoryKeepsItEmpty)
{
    const std::string payload(20000, 'z');
    TestServer server(http_router({{"/file", [&](const PeerRequest&, PeerConnection& c) {
                                        c.write(http_response(200, "OK", {{"Content-Type", "text/plain"}}, payload));
                                    }}}));
    TestApp app;
    TempDir out;
    Json args = request_args(server.url("/file"));
    args["request"]["saveTo"] = (out / "body.txt").string();
    args["history"] = history_arg("saved");
    auto outcome = app.call("send_request", args);
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    EXPECT_EQ(outcome.value["savedTo"], (out / "body.txt").string());
    // The answer reports the full 20000 bytes even though the body kept for later lookups is
    // empty.
    EXPECT_EQ(outcome.value["bodySize"], payload.size());
    EXPECT_EQ(outcome.value["bodyKind"], "text");
    std::ifstream file(out / "body.txt");
    std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, payload);
    // A saved body is found but empty; the lookup must succeed rather than answer "Not found".
    auto body = app.call("response_body", Json {{"execId", args["request"]["execId"]}, {"pretty", true}});
    ASSERT_TRUE(body.ok);
    EXPECT_TRUE(body.bytes.empty());

    // The guard gives access to the connection and is declared before the statement, so the
    // statement is gone before the lock is released.
    auto guard = app.db()->lock();
    auto row = db::Statement::prepare(guard.value().connection(), "SELECT body FROM history WHERE id = ?1");
    row.value().bind(1, outcome.value["historyId"].get<std::int64_t>());
    ASSERT_TRUE(row.value().step().value());
    // An empty blob and NULL are different answers here: the row must hold a body of zero length.
    EXPECT_FALSE(row.value().is_null(0));
    EXPECT_TRUE(row.value().blob(0).empty());
}

TEST(SendStreams, BodiesAreFoundKeptOrInHistoryAndSaved)
{
    TestServer server(http_router({{"/", [](const PeerRequest& request, PeerConnection& c) {
                                        c.write(http_response(200, "OK", {}, "body of " + request.target));
                                    }}}));
    TestApp app;
    Json args = request_args(server.url("/one"));
    args["history"] = history_arg("one");
    auto first = app.call("send_request", args);
    ASSERT_TRUE(first.ok);
    std::int64_t history_id = first.value["historyId"];

    // `answer` is the expected body when `ok` is true and the expected failure text otherwise.
    struct Case {
        Json args;
        bool ok;
        std::string answer;
    };
    // A known `execId` wins over a history id that does not exist; an unknown one falls back to
    // history. Null and negative ids count as not found, while 1.5 already fails when the
    // arguments are parsed.
    std::vector<Case> cases = {
        {Json {{"execId", args["request"]["execId"]}, {"historyId", 999}, {"pretty", false}}, true, "body of /one"},
        {Json {{"execId", "unknown"}, {"historyId", history_id}, {"pretty", false}}, true, "body of /one"},
        {Json {{"execId", "unknown"}, {"historyId", nullptr}, {"pretty", false}}, false, "Not found: response body"},
        {Json {{"execId", "unknown"}, {"historyId", -4}, {"pretty", false}}, false, "Not found: response body"},
        {Json {{"execId", "unknown"}, {"historyId", 1.5}, {"pretty", false}}, false,
            "invalid args `historyId` for command `response_body`: invalid type: floating point `1.5`, expected i64"},
    };
    for (const auto& c : cases) {
        auto outcome = app.call("response_body", c.args);
        ASSERT_EQ(outcome.ok, c.ok) << c.args.dump();
        if (c.ok)
            EXPECT_EQ(std::string(outcome.bytes.begin(), outcome.bytes.end()), c.answer);
        else
            EXPECT_EQ(outcome.failure_text(), c.answer);
    }

    TempDir out;
    auto saved = app.call("save_response_body",
        Json {{"execId", "unknown"}, {"historyId", history_id}, {"path", (out / "saved.txt").string()}});
    ASSERT_TRUE(saved.ok) << saved.failure_text();
    EXPECT_TRUE(saved.value.is_null());
    std::ifstream file(out / "saved.txt");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()), "body of /one");
    // The body itself is available under this `execId`, so the failure comes from the folder "no",
    // which was not created.
    auto missing_folder = app.call("save_response_body",
        Json {{"execId", args["request"]["execId"]}, {"path", (out / "no" / "dir.txt").string()}});
    ASSERT_FALSE(missing_folder.ok);
    EXPECT_EQ(missing_folder.failure_text(), "No such file or directory (os error 2)");
}

} // namespace
} // namespace lk::testing
