/*
 * Calls a running mock server over real loopback connections and checks its answers, its headers
 * and the log batches it sends to the page. Ordinary calls go through the fixture's curl helpers;
 * the cases that need doubled headers, stalled connections or pipelined calls open their own
 * sockets to the fixture's port. GoogleTest builds a new fixture for each test, so log counts
 * start afresh. Log entries travel on a channel apart from the answers, so tests wait for them
 * instead of reading them at once.
 */
#include <sys/socket.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "mock_fixture.h"

namespace lk::testing {
namespace {

using MockCalls = MockFixture;

// The first route is compared as dumped text, so the order of its members counts too. Its request
// id is read from the database, since the test cannot know it beforehand.
TEST_F(MockCalls, StartListsTheRoutesOfEveryExample)
{
    ASSERT_EQ(routes.size(), 7u) << routes.dump();
    auto user_id = scalar_text("SELECT id FROM items WHERE name = 'User'");
    EXPECT_EQ(routes[0].dump(),
        R"({"method":"GET","path":"/users/7","status":200,"example":"One user","request":"User","requestId":")" +
            user_id + R"("})");
    EXPECT_EQ(routes[1]["path"], "/users/{{id}}");
    EXPECT_EQ(routes[1]["status"], 404);
    EXPECT_EQ(routes[6]["method"], "PURGE");
    // Both commands must agree with what mock_start returned in SetUp: the same list of routes,
    // and a single running server under this collection's id.
    EXPECT_EQ(ok("mock_routes", {{"collectionId", collection}}), routes);
    EXPECT_EQ(ok("mock_running"), Json({{collection, port}}));
}

TEST_F(MockCalls, AnswersFromTheBestFittingExample)
{
    struct Case {
        std::string options;
        std::string path;
        int status;
        std::string body;
    };
    // The rows show what outranks what. Plain /users/8 gives 404, but asking for code 200 gets
    // Ann's example. "+404" counts as 404, while 70000 and 4o4 are no usable codes and leave the
    // plain match in force. A name matches despite odd case and padding. A usable code or name
    // that no example has is answered with a 404 that says so, not with the nearest example. Body
    // and query choose too: "pen" gets its own order, "cup" the general one.
    const std::vector<Case> cases = {
        {"", "/users/7", 200, R"({"id": 7, "name": "Ann"})"},
        {"", "/users/8", 404, R"({"error": "no such user"})"},
        {"-H 'x-mock-response-code: 200'", "/users/8", 200, R"({"id": 7, "name": "Ann"})"},
        {"-H 'x-mock-response-code: +404'", "/users/7", 404, R"({"error": "no such user"})"},
        {"-H 'x-mock-response-code: 70000'", "/users/7", 200, R"({"id": 7, "name": "Ann"})"},
        {"-H 'x-mock-response-code: 4o4'", "/users/7", 200, R"({"id": 7, "name": "Ann"})"},
        {"-H 'x-mock-response-name:  missing USER '", "/users/7", 404, R"({"error": "no such user"})"},
        {"-H 'x-mock-response-name: Nobody'", "/users/7", 404,
            R"({"error":"No example named “Nobody” for GET /users/7."})"},
        {"-H 'x-mock-response-code: 500'", "/users/7", 404,
            R"({"error":"No example with status 500 for GET /users/7."})"},
        {"--data-binary '{\"item\": \"pen\", \"count\": 1}'", "/orders", 201, R"({"order": "pen"})"},
        {"-H 'Transfer-Encoding: chunked' --data-binary '{\"item\": \"cup\"}'", "/orders", 201, R"({"order": "any"})"},
        {"", "/search?q=books", 200, "books"},
        {"", "/search?q=films", 200, "anything"},
        {"", "/health", 404,
            R"({"error":"“Health” has no saved examples: save a response as an example to serve it."})"},
        {"", "/nothing/here", 404, R"({"error":"No saved example matches GET /nothing/here."})"},
        {"-X patch", "/users/7", 404, R"({"error":"No saved example matches PATCH /users/7."})"},
        {"-X PURGE", "/cache", 200, "purged"},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since the checks below are shared by all rows.
        SCOPED_TRACE(c.options + " " + c.path);
        auto answer = get(c.path, c.options);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.body);
        // Checked on the error rows as well: without this header a browser would hide the answer,
        // and the explanation in it, from a page's script.
        EXPECT_TRUE(answer.has_header("access-control-allow-origin: *")) << answer.headers;
    }
}

TEST_F(MockCalls, WritesTheExampleHeadersAndItsOwnFraming)
{
    auto answer = get("/users/7");
    EXPECT_TRUE(answer.has_header("x-kind: user")) << answer.headers;
    EXPECT_TRUE(answer.has_header("content-type: application/json; charset=utf-8")) << answer.headers;
    // The body {"id": 7, "name": "Ann"} is 24 bytes long. The HEAD call below must announce the
    // same 24 although it carries no body.
    EXPECT_TRUE(answer.has_header("Content-Length: 24")) << answer.headers;
    auto head = get("/users/7", "-I");
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.has_header("Content-Length: 24")) << head.headers;
}

TEST_F(MockCalls, AnswersABrowserPreflightItself)
{
    auto answer = get("/users/7",
        "-X OPTIONS -H 'Access-Control-Request-Method: PUT' "
        "-H 'Access-Control-Request-Headers: x-token'");
    // The asked method and header come back in the allow lines: PUT and x-token in the call are
    // what the answer has to name.
    EXPECT_EQ(answer.status, 204);
    for (const char* line : {"access-control-allow-origin: *", "access-control-allow-methods: PUT",
             "access-control-allow-headers: x-token", "access-control-max-age: 600"})
        EXPECT_TRUE(answer.has_header(line)) << line << "\n" << answer.headers;
}

TEST_F(MockCalls, ReadsALargeBodyAfterOneHundredContinue)
{
    std::string padding(2000, 'x');
    auto file = app.dir() / "order.json";
    // The unnamed stream is closed, and so flushed, at the end of this statement; curl would
    // otherwise risk reading a file that is still partly in the buffer.
    std::ofstream(file) << R"({"item": "pen", "note": ")" << padding << R"("})";
    // With the Expect header curl holds the body back until the server says to continue or a short
    // wait of its own runs out, so the server has to match the example on a body that comes after
    // the headers.
    auto answer = get("/orders",
        "-H 'Expect: 100-continue' -H 'Content-Type: application/json' --data-binary @'" + file.string() + "'");
    EXPECT_EQ(answer.status, 201);
    EXPECT_EQ(answer.body, R"({"order": "pen"})");
}

TEST_F(MockCalls, RefusesAHostThatIsNotThisComputer)
{
    // The foreign name is refused even with the right port, and localhost is refused with port 1:
    // name and port must both fit.
    for (const auto& host :
        std::vector<std::string> {"evil.example", "evil.example:" + std::to_string(port), "localhost:1"}) {
        SCOPED_TRACE(host);
        auto answer = get("/users/7", "-H 'Host: " + host + "'");
        EXPECT_EQ(answer.status, 403);
    }
    EXPECT_EQ(get("/users/7", "-H 'Host: localhost:" + std::to_string(port) + "'").status, 200);
    // For this address curl sends Host as [::1] with the port, so the call checks both the IPv6
    // listener and the bracketed form of the name.
    EXPECT_EQ(curl("'http://[::1]:" + std::to_string(port) + "/users/7'").status, 200);
}

TEST_F(MockCalls, RefusesACallWithTwoHostHeaders)
{
    // Sent by hand: curl keeps only one Host header of those it is given.
    auto call = [&](const std::vector<std::string>& hosts) {
        boost::asio::io_context client_io;
        boost::asio::ip::tcp::socket socket(client_io);
        socket.connect({boost::asio::ip::address_v4::loopback(), port});
        std::string request = "GET /users/7 HTTP/1.1\r\n";
        for (const auto& host : hosts)
            request += "Host: " + host + "\r\n";
        // Asking the server to close gives the read below its end; on a connection kept open it
        // would go on waiting for more bytes.
        request += "Connection: close\r\n\r\n";
        boost::asio::write(socket, boost::asio::buffer(request));
        std::string answer;
        boost::system::error_code error;
        // Reads until the connection ends. That end is reported as an error, which is taken into a
        // variable here because the overload without one would throw.
        boost::asio::read(socket, boost::asio::dynamic_buffer(answer), error);
        return answer;
    };
    auto right = "127.0.0.1:" + std::to_string(port);
    // Both orders are tried so that neither the first nor the last header can decide alone, and
    // the right host given twice shows that the number of headers counts, not a difference between
    // them.
    for (const auto& hosts :
        std::vector<std::vector<std::string>> {{right, "evil.example"}, {"evil.example", right}, {right, right}}) {
        SCOPED_TRACE(hosts.front() + " " + hosts.back());
        auto answer = call(hosts);
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 400")) << answer;
        EXPECT_NE(answer.find("The call has more than one Host header."), std::string::npos) << answer;
    }
    EXPECT_TRUE(call({right}).starts_with("HTTP/1.1 200"));
}

TEST_F(MockCalls, IdleAndTricklingConnectionsGiveWayToANormalCall)
{
    // More callers than the servers' permits hold their connections: half
    // never send a byte, half stop in the middle of a header.
    boost::asio::io_context client_io;
    // The vector lives to the end of the test, which keeps the slow connections open while the
    // normal call is made.
    std::vector<boost::asio::ip::tcp::socket> slow;
    auto partial = "GET /users/7 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nX-Slow: a";
    for (int i = 0; i < 300; ++i) {
        auto& socket = slow.emplace_back(client_io);
        socket.connect({boost::asio::ip::address_v4::loopback(), port});
        if (i % 2)
            boost::asio::write(socket, boost::asio::buffer(partial));
    }
    // The time limit turns a server that stays full into a failed test instead of one that hangs.
    auto answer = get("/users/7", "--max-time 40");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, R"({"id": 7, "name": "Ann"})");
    // The first of them was closed by the server, not left waiting (a read
    // that would wait for good gives up after 30 s instead).
    timeval limit {30, 0};
    ::setsockopt(slow.front().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char byte = 0;
    // A result of 0 means that the other side closed the connection; running into the time limit
    // would give -1. The front socket is number 0 of the loop, one of those that sent nothing.
    EXPECT_EQ(::recv(slow.front().native_handle(), &byte, 1, 0), 0);
}

TEST_F(MockCalls, ABusyLogSendsCappedBatchesAndCountsWhatItLeftOut)
{
    // Four callers pipeline 150 calls each, faster than batches leave.
    constexpr int callers = 4;
    constexpr int calls = 150;
    boost::asio::io_context client_io;
    std::vector<boost::asio::ip::tcp::socket> sockets;
    // Ends after the Host line without the blank line that closes a header, so that the loop can
    // still add to it. The last call, i = 149, adds "Connection: close"; the others add just the
    // blank line.
    auto line = "GET /users/7 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
    for (int c = 0; c < callers; ++c) {
        std::string requests;
        for (int i = 0; i < calls; ++i)
            requests += line + (i + 1 == calls ? "Connection: close\r\n\r\n" : "\r\n");
        auto& socket = sockets.emplace_back(client_io);
        socket.connect({boost::asio::ip::address_v4::loopback(), port});
        boost::asio::write(socket, boost::asio::buffer(requests));
    }
    // Reading each connection to its end lets the server finish its answers before the log is
    // counted.
    for (auto& socket : sockets) {
        std::string answers;
        boost::system::error_code error;
        boost::asio::read(socket, boost::asio::dynamic_buffer(answers), error);
    }
    std::uint64_t accounted = 0;
    while (accounted < callers * calls) {
        auto batches = app.shell().channel_messages(log_channel);
        // The count starts over on each pass because channel_messages hands back the earlier
        // batches again; adding to the old sum would count them twice.
        accounted = 0;
        for (const auto& batch : batches) {
            EXPECT_LE(batch.size(), mock::LogQueue::batch_limit);
            // A batch stands for its entries plus the calls its first entry reports as skipped: 50
            // entries with "skipped" 20 account for 70 calls. The sum must reach 4 * 150 = 600.
            accounted += batch.size() + batch.front().value("skipped", std::uint64_t(0));
        }
        // Waits for one batch more than was just seen, and gives up when none comes in time, so
        // that the check below reports the shortfall.
        if (accounted < callers * calls && !app.shell().wait_for_channel(log_channel, batches.size() + 1, 30000))
            break;
    }
    EXPECT_EQ(accounted, std::uint64_t(callers * calls));
}

TEST_F(MockCalls, LogsEachCallInOrderWithItsExample)
{
    get("/users/7");
    get("/nothing", "-X patch");
    auto entries = wait_for_entries(2);
    ASSERT_EQ(entries.size(), 2u) << entries.dump();
    std::vector<std::string> keys;
    for (const auto& [key, value] : entries[0].items())
        keys.push_back(key);
    // The expected names are not in alphabetical order, so this also relies on Json keeping its
    // members in the order they were added.
    EXPECT_EQ(keys,
        (std::vector<std::string> {"id", "at", "method", "path", "status", "example", "request", "requestId", "ms"}));
    EXPECT_EQ(entries[0]["id"], 1);
    EXPECT_EQ(entries[0]["example"], "One user");
    EXPECT_EQ(entries[1]["id"], 2);
    EXPECT_EQ(entries[1]["method"], "PATCH");
    EXPECT_EQ(entries[1]["status"], 404);
    // A call that no example answered has a note in place of the example's name.
    EXPECT_FALSE(entries[1].contains("example"));
    EXPECT_EQ(entries[1]["note"], "No saved example matches PATCH /nothing.");
}

// The first call brings its own delay of 250. The second asks for -5, which is not usable, so the
// collection's 120 applies. The checks are lower bounds, as a busy machine may take longer.
TEST_F(MockCalls, WaitsTheAskedDelay)
{
    get("/users/7", "-H 'x-mock-response-delay: +250'");
    ok("mock_set_delay", {{"collectionId", collection}, {"delay", 120}});
    get("/users/7", "-H 'x-mock-response-delay: -5'");
    auto entries = wait_for_entries(2);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_GE(entries[0]["ms"].get<int>(), 250);
    EXPECT_GE(entries[1]["ms"].get<int>(), 120);
}

TEST_F(MockCalls, AChangedCollectionShowsOnTheNextCall)
{
    // Shows first that the request has no example to serve, so the 200 further down can come just
    // from the one saved in between, with the server still running.
    EXPECT_EQ(get("/health").status, 404);
    ok("save_response_example",
        {{"id", scalar_text("SELECT id FROM items WHERE name = 'Health'")},
            {"example",
                {{"name", "Fine"}, {"code", 200}, {"status", "OK"}, {"headers", Json::array()}, {"body", "fine"},
                    {"language", "text"}, {"request", {{"method", "GET"}, {"url", "{{baseUrl}}/health"}}}}}});
    auto answer = get("/health");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "fine");
}

TEST_F(MockCalls, ASecondStartAnswersThePortAndLogsToTheNewChannel)
{
    // Port 1 is asked for, but the running server keeps the port it has and the answer names that
    // one. What changes is the channel: the next entry is awaited on 9, not on the fixture's.
    auto again = ok(
        "mock_start", {{"collectionId", collection}, {"port", 1}, {"delay", nullptr}, {"onEvent", {{"channel", 9}}}});
    EXPECT_EQ(again["port"], port);
    get("/users/7");
    auto entries = wait_for_entries(1, 9);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["example"], "One user");
}

TEST_F(MockCalls, ATakenPortIsReported)
{
    boost::asio::io_context io;
    // Port 0 lets the system choose a free port, and the acceptor holds it until the test ends.
    // The start below uses another collection id, because this collection's server is already
    // running and would just answer its port.
    boost::asio::ip::tcp::acceptor holder(io, {boost::asio::ip::address_v4::loopback(), 0});
    auto taken = holder.local_endpoint().port();
    auto failure = fails(
        "mock_start", {{"collectionId", "other"}, {"port", taken}, {"delay", nullptr}, {"onEvent", nullptr}});
    EXPECT_EQ(failure, "Port " + std::to_string(taken) + " is taken by another program: choose another one.");
}

} // namespace
} // namespace lk::testing
