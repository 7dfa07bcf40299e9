/*
 * Sends requests through a TestApp to local servers and checks the bytes that reach the server,
 * the metadata the command returns and the history row it writes. Most tests use an echo server
 * that describes the request in its response body; the test then fetches that body by execId and
 * compares it with what was asked for. The last test needs no server, because its arguments are
 * refused before anything is sent. Tests that send several requests give each its own execId,
 * which is the key to the stored body.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "db/sqlite.h"
#include "http/http_test_support.h"

namespace lk::testing {
namespace {

using namespace std::chrono_literals;

// Answers every request with a JSON echo of what arrived.
Route echo_route()
{
    // Headers go out as a list of pairs, not an object, so repeated names, their order and their
    // spelling survive.
    return [](const PeerRequest& request, PeerConnection& connection) {
        Json headers = Json::array();
        for (const auto& [key, value] : request.headers)
            headers.push_back(Json::array({key, value}));
        Json echo = {
            {"method", request.method}, {"target", request.target}, {"headers", headers}, {"body", request.body}};
        connection.write(http_response(200, "OK", {{"Content-Type", "application/json; charset=UTF-8"}}, echo.dump()));
    };
}

// With pretty off the bytes are those received, which lets callers compare them with a fresh dump.
// The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
Json echo_of(TestApp& app, const std::string& exec_id)
{
    auto body = app.call("response_body", Json {{"execId", exec_id}, {"pretty", false}});
    EXPECT_TRUE(body.ok) << body.failure_text();
    return Json::parse(std::string(body.bytes.begin(), body.bytes.end()));
}

// Only the received name is lowered, so pass the wanted name in lower case. The first match is
// returned, and "<absent>" tells a missing header from an empty one.
std::string echo_header(const Json& echo, const std::string& name)
{
    for (const auto& pair : echo["headers"]) {
        std::string key = pair[0];
        std::transform(key.begin(), key.end(), key.begin(), ::tolower);
        if (key == name)
            return pair[1];
    }
    return "<absent>";
}

TEST(SendRequest, AnswersMetaKeepsBodyAndWritesHistory)
{
    TestServer server(http_router({{"/", echo_route()}}));
    TestApp app;
    // The method has blanks and lower case on purpose: it must go out, and into the history, as
    // POST.
    Json args = request_args(server.url("/echo?x=1"), "  post ", Json {{"kind", "text"}, {"text", "hello"}});
    args["history"] = history_arg("Echo");
    auto outcome = app.call("send_request", args);
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    const Json& meta = outcome.value;

    std::vector<std::string> keys;
    for (const auto& [key, value] : meta.items())
        keys.push_back(key);
    // The order counts as well as the names. The list is not alphabetical, so this holds only
    // while Json keeps keys in the order they were added.
    EXPECT_EQ(keys,
        (std::vector<std::string> {"execId", "status", "statusText", "httpVersion", "headers", "url", "remoteAddress",
            "timings", "bodySize", "headersSize", "contentType", "bodyKind", "charset", "redirects", "log",
            "logTruncated", "historyId", "jar"}));
    EXPECT_EQ(meta["status"], 200);
    EXPECT_EQ(meta["statusText"], "OK");
    EXPECT_EQ(meta["httpVersion"], "1.1");
    EXPECT_EQ(meta["url"], server.url("/echo?x=1"));
    EXPECT_EQ(meta["remoteAddress"], "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(meta["contentType"], "application/json; charset=UTF-8");
    EXPECT_EQ(meta["bodyKind"], "json");
    // The charset is lowered from the header's UTF-8, while contentType above keeps the server's
    // spelling.
    EXPECT_EQ(meta["charset"], "utf-8");
    EXPECT_EQ(meta["redirects"], 0);
    EXPECT_GT(meta["headersSize"].get<int>(), 20);
    EXPECT_EQ(meta["jar"], (Json {{"saved", 0}, {"removed", 0}}));
    const Json& timings = meta["timings"];
    EXPECT_GT(timings["total"].get<double>(), 0.0);
    // Plain HTTP has no TLS phase, and it is reported as zero, not left out.
    EXPECT_EQ(timings["tls"].get<double>(), 0.0);
    double parts = 0;
    for (const char* phase : {"dns", "tcp", "tls", "wait", "download"})
        parts += timings[phase].get<double>();
    // The phases must not overlap, or their sum would exceed the total. The 0.001 allows for
    // rounding.
    EXPECT_LE(parts, timings["total"].get<double>() + 0.001);

    bool sent_line = false, received_status = false, info = false;
    for (const auto& line : meta["log"]) {
        sent_line = sent_line || (line["kind"] == "out" && line["text"] == "POST /echo?x=1 HTTP/1.1");
        received_status = received_status || (line["kind"] == "in" && line["text"] == "HTTP/1.1 200 OK");
        info = info || line["kind"] == "info";
        EXPECT_FALSE(line["text"].get<std::string>().empty());
    }
    EXPECT_TRUE(sent_line && received_status && info) << meta["log"].dump();
    EXPECT_FALSE(meta["logTruncated"].get<bool>());

    // This is the id request_args built: "exec-", the URL and the method exactly as given, blanks
    // included.
    Json echo = echo_of(app, "exec-" + server.url("/echo?x=1") + "  post ");
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["body"], "hello");
    EXPECT_EQ(echo_header(echo, "user-agent"), "Larkspire/0.8.1");
    // libcurl can add Expect: 100-continue to a request with a body, which would make it wait for
    // the server; none may appear.
    EXPECT_EQ(echo_header(echo, "expect"), "<absent>");
    // libcurl's own list of the decoders it has; the page's request preview shows the same.
    EXPECT_EQ(echo_header(echo, "accept-encoding"), "deflate, gzip, br, zstd");
    // libcurl labels a plain POST body as a URL-encoded form unless told otherwise. With no
    // content type chosen by the user, none may be sent.
    EXPECT_EQ(echo_header(echo, "content-type"), "<absent>");
    // Parsing and dumping again gives the same bytes, since the server wrote a compact dump and
    // key order is kept. The stored blob is compared the same way below.
    EXPECT_EQ(meta["bodySize"], echo.dump().size());

    ASSERT_TRUE(meta["historyId"].is_number_integer());
    // The guard is taken after the last command and held to the end of the test, as the statement
    // and its columns depend on the connection.
    auto guard = app.db()->lock();
    ASSERT_TRUE(guard.ok());
    auto row = db::Statement::prepare(guard.value().connection(),
        "SELECT item_id, name, method, url, status, duration_ms, size, error, request, response, body FROM history "
        "WHERE id = ?1");
    ASSERT_TRUE(row.ok());
    row.value().bind(1, meta["historyId"].get<std::int64_t>());
    ASSERT_TRUE(row.value().step().value());
    auto& r = row.value();
    EXPECT_EQ(r.text(0), "item-1");
    EXPECT_EQ(r.text(1), "Echo");
    EXPECT_EQ(r.text(2), "POST");
    EXPECT_EQ(r.text(3), server.url("/echo?x=1"));
    EXPECT_EQ(r.int64(4), 200);
    EXPECT_DOUBLE_EQ(r.real(5), timings["total"].get<double>());
    EXPECT_EQ(r.int64(6), meta["bodySize"].get<std::int64_t>());
    EXPECT_TRUE(r.is_null(7));
    // The request column keeps the document handed in with the history argument, with its GET and
    // unresolved {{base}}. The method and URL columns hold what was really sent.
    Json document = Json::parse(r.text(8));
    EXPECT_EQ(document["method"], "GET");
    EXPECT_EQ(document["url"], "{{base}}/x");
    Json stored = Json::parse(r.text(9));
    // The stored response has no id of its own, unlike the metadata returned to the caller; a
    // reader has to take the id from the row.
    EXPECT_TRUE(stored["historyId"].is_null());
    EXPECT_EQ(stored["status"], 200);
    auto blob = r.blob(10);
    EXPECT_EQ(std::string(blob.begin(), blob.end()), echo.dump());
}

// The server reads the whole request, then thinks for 300 ms before the first byte of
// its answer: that time is waiting, with or without a body sent, and the short body
// after it is the download.
TEST(SendRequest, TheTimelineCountsTheServersThinkingAsWaiting)
{
    constexpr double think_ms = 300;
    TestServer server(
        http_router({{"/", [](const PeerRequest&, PeerConnection& connection) {
                          std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(think_ms)));
                          connection.write(http_response(200, "OK", {{"Content-Type", "text/plain"}}, "done"));
                      }}}));
    struct Case {
        const char* method;
        Json body;
    };
    // The PUT body of 200000 bytes takes longer to hand over than the short POST text, so it shows
    // whether time spent sending upsets the waiting figure.
    const Case cases[] = {
        {.method = "GET", .body = Json {{"kind", "none"}}},
        {.method = "POST", .body = Json {{"kind", "text"}, {"text", "hello"}}},
        {.method = "PUT", .body = Json {{"kind", "text"}, {"text", std::string(200000, 'x')}}},
    };
    TestApp app;
    for (const auto& c : cases) {
        auto outcome = app.call("send_request", request_args(server.url("/think"), c.method, c.body));
        ASSERT_TRUE(outcome.ok) << outcome.failure_text();
        const Json& timings = outcome.value["timings"];
        SCOPED_TRACE(std::string(c.method) + " " + timings.dump());
        // The limit is 280 ms, leaving 20 for differences between the two sides' clocks and for
        // when the wait starts to count.
        EXPECT_GE(timings["wait"].get<double>(), think_ms - 20);
        // The answer is four bytes, so a download near 300 ms would mean the pause was booked in
        // the wrong phase.
        EXPECT_LT(timings["download"].get<double>(), 100.0);
        EXPECT_LE(
            timings["wait"].get<double>() + timings["download"].get<double>(), timings["total"].get<double>() + 0.001);
    }
}

TEST(SendRequest, AHistoryEntrysBodyIsReadAndSavedByItsIdAlone)
{
    TestServer server(http_router({{"/", echo_route()}}));
    TestApp app;
    Json args = request_args(server.url("/echo"));
    args["history"] = history_arg("Echo");
    auto sent = app.call("send_request", args);
    ASSERT_TRUE(sent.ok) << sent.failure_text();
    Json history_id = sent.value["historyId"];
    // Read by execId while the response is at hand, as the reference for the two reads by history
    // id.
    std::string expected = echo_of(app, sent.value["execId"]).dump();

    // A null execId is accepted here, and the history id alone picks the body.
    auto read = app.call("response_body", Json {{"execId", nullptr}, {"historyId", history_id}, {"pretty", false}});
    ASSERT_TRUE(read.ok) << read.failure_text();
    EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), expected);

    auto path = app.dir() / "body.json";
    auto saved = app.call(
        "save_response_body", Json {{"execId", nullptr}, {"historyId", history_id}, {"path", path.string()}});
    ASSERT_TRUE(saved.ok) << saved.failure_text();
    std::ifstream file(path, std::ios::binary);
    // The saved file must match byte for byte, so it is opened in binary mode and no line ending
    // is changed.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), expected);

    // With both ids null the arguments are still valid; the call fails because there is nothing to
    // look up.
    auto missing = app.call("response_body", Json {{"execId", nullptr}, {"historyId", nullptr}, {"pretty", false}});
    EXPECT_EQ(missing.failure_text(), "Not found: response body");
}

TEST(SendRequest, MethodsHeadersAndBodiesAreSentAsBuilt)
{
    TestServer server(http_router({{"/", echo_route()}}));
    TestApp app;
    struct Case {
        const char* name;
        std::string method;
        Json body;
        Json headers;
        std::string expect_method;
        std::string expect_body;
        std::string expect_content_type;
        std::string expect_agent;
    };
    // An empty method becomes GET, and lower case is raised, so "delete" arrives as DELETE. Header
    // names match without regard to case: "user-AGENT" replaces the default agent instead of
    // adding a second one. A GET keeps its body and is not turned into a POST.
    std::vector<Case> cases = {
        {"empty method is GET", "", Json {{"kind", "none"}}, Json::array(), "GET", "", "<absent>", "Larkspire/0.8.1"},
        {"GET with a body", "get", Json {{"kind", "text"}, {"text", "q"}}, Json::array(), "GET", "q", "<absent>",
            "Larkspire/0.8.1"},
        {"own agent and content type", "PUT", Json {{"kind", "text"}, {"text", "{}"}},
            Json::array({Json {{"key", "user-AGENT"}, {"value", "mine"}, {"enabled", true}},
                Json {{"key", "content-type"}, {"value", "application/json"}}}),
            "PUT", "{}", "application/json", "mine"},
        {"POST without body", "POST", Json {{"kind", "none"}}, Json::array(), "POST", "", "<absent>",
            "Larkspire/0.8.1"},
        {"DELETE without body", "delete", Json {{"kind", "none"}}, Json::array(), "DELETE", "", "<absent>",
            "Larkspire/0.8.1"},
    };
    int index = 0;
    for (auto& c : cases) {
        Json args = request_args(server.url("/m"), c.method, c.body, Json::object(), c.headers);
        args["request"]["execId"] = "case-" + std::to_string(index++);
        auto outcome = app.call("send_request", args);
        ASSERT_TRUE(outcome.ok) << c.name << ": " << outcome.failure_text();
        Json echo = echo_of(app, args["request"]["execId"]);
        EXPECT_EQ(echo["method"], c.expect_method) << c.name;
        EXPECT_EQ(echo["body"], c.expect_body) << c.name;
        EXPECT_EQ(echo_header(echo, "content-type"), c.expect_content_type) << c.name;
        EXPECT_EQ(echo_header(echo, "user-agent"), c.expect_agent) << c.name;
    }

    // HEAD sends no body even when one is given.
    Json head = request_args(server.url("/h"), "HEAD", Json {{"kind", "text"}, {"text", "ignored"}});
    auto outcome = app.call("send_request", head);
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    // A HEAD response carries no body, so there is no echo to read; the size and kind are what can
    // be checked.
    EXPECT_EQ(outcome.value["bodySize"], 0);
    EXPECT_EQ(outcome.value["bodyKind"], "empty");
}

// The path goes as the page built it: dot segments are not resolved away and an
// encoded slash stays encoded.
TEST(SendRequest, TargetsAreSentAsWritten)
{
    TestServer server(http_router({{"/", echo_route()}}));
    TestApp app;
    // libcurl by default resolves dot segments, which would turn "/api/up/../admin" into
    // "/api/admin". A decoded %2F would split one path segment in two, and a decoded %3F would
    // start a query.
    const char* targets[] = {"/api/up/../admin", "/a/./b/../../c?x=../y", "/files/a%20b%2Fc%3Fd.json", "/plain/path"};
    int index = 0;
    for (const char* target : targets) {
        Json args = request_args(server.url(target), "GET", Json {{"kind", "none"}});
        args["request"]["execId"] = "target-" + std::to_string(index++);
        auto outcome = app.call("send_request", args);
        ASSERT_TRUE(outcome.ok) << target << ": " << outcome.failure_text();
        EXPECT_EQ(echo_of(app, args["request"]["execId"])["target"], target);
    }
}

TEST(SendRequest, MultipartFormsCarryValuesAndFiles)
{
    TestServer server(http_router({{"/", echo_route()}}));
    TestApp app;
    TempDir dir;
    // The temporary stream closes at once, so the file is complete before the request reads it.
    std::ofstream(dir / "upload.txt") << "file contents";
    // A part with filePath is sent from disk, the others from their value. The null value stands
    // for an empty part, which is still sent.
    Json parts = Json::array({Json {{"name", "field"}, {"value", "plain value"}},
        Json {{"name", "doc"}, {"filePath", (dir / "upload.txt").string()}, {"contentType", "text/x-test"}},
        Json {{"name", "empty"}, {"value", nullptr}}});
    Json args = request_args(server.url("/form"), "PATCH", Json {{"kind", "multipart"}, {"parts", parts}});
    auto outcome = app.call("send_request", args);
    ASSERT_TRUE(outcome.ok) << outcome.failure_text();
    Json echo = echo_of(app, args["request"]["execId"]);
    EXPECT_EQ(echo["method"], "PATCH");
    // The boundary is made for each request, so only the fixed start of the header can be
    // compared.
    EXPECT_TRUE(echo_header(echo, "content-type").starts_with("multipart/form-data; boundary="));
    std::string body = echo["body"];
    // The blank line right after the name shows that a plain field gets no Content-Type of its
    // own.
    EXPECT_NE(body.find("name=\"field\"\r\n\r\nplain value"), std::string::npos) << body;
    // The file part is named by its last path component, so the temporary directory does not reach
    // the server.
    EXPECT_NE(body.find("filename=\"upload.txt\"\r\nContent-Type: text/x-test\r\n\r\nfile contents"), std::string::npos)
        << body;
    EXPECT_NE(body.find("name=\"empty\""), std::string::npos);
}

TEST(SendRequest, ArgumentsAreReadStrictly)
{
    TestApp app;
    struct Case {
        Json request;
        std::string message;
    };
    // The messages name the argument, the command and the first problem found. In the last case an
    // explicit null timeout is refused, although leaving the option out is allowed, as the other
    // tests do.
    std::vector<Case> cases = {
        {Json {{"method", "GET"}, {"url", "http://x/"}, {"body", {{"kind", "none"}}}},
            "invalid args `request` for command `send_request`: missing field `execId`"},
        {Json {{"execId", "a"}, {"method", "GET"}, {"url", "http://x/"}, {"body", {{"kind", "form"}}}},
            "invalid args `request` for command `send_request`: unknown variant `form`, expected one of `none`, "
            "`text`, `file`, `multipart`"},
        {Json {{"execId", "a"}, {"method", "GET"}, {"url", "http://x/"}, {"body", {{"kind", "none"}}},
             {"options", {{"timeoutMs", nullptr}}}},
            "invalid args `request` for command `send_request`: invalid type: null, expected u64"},
    };
    for (const auto& c : cases) {
        auto outcome = app.call("send_request", Json {{"request", c.request}});
        // The host x is never contacted: a connection attempt would give a network failure instead
        // of these messages.
        ASSERT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.failure_text(), c.message);
    }
}

} // namespace
} // namespace lk::testing
