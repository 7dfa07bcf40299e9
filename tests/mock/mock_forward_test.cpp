/*
 * Checks what the mock does while it records: it passes calls on to a service, saves the answers
 * as examples, and falls back to the saved ones when the service is gone. The service is a small
 * HTTP server that runs on the fixture's own thread and reports back what it received, so a test
 * can compare both ends of a call. What was recorded is checked twice, in the log entry and in the
 * database. The last tests cover calls and targets that must not be forwarded.
 */
#include <atomic>
#include <thread>

#include "httpd/server.h"
#include "mock/forwarding.h"
#include "mock_fixture.h"
#include "support/ascii_text.h"

namespace lk::testing {
namespace {

// The fallback stands in for a missing header; one that is present but empty gives an empty
// string.
std::string header_or(const httpd::Request& request, std::string_view name, std::string fallback)
{
    auto value = request.header(name);
    return value ? std::string(*value) : fallback;
}

// The real service: tells what it received, or answers as the call's
// "x-want-status", "x-want-type" and "x-want-size" headers ask.
httpd::Answer service_answer(const httpd::Request& request)
{
    auto status = static_cast<unsigned>(std::stoul(header_or(request, "x-want-status", "200")));
    auto type = header_or(request, "x-want-type", "application/json");
    // The two cookies check that a repeated header survives the way through the mock, and the
    // foreign allow-origin that the mock puts its own in its place.
    httpd::Answer answer {status,
        {{"content-type", type}, {"x-service", "real"}, {"set-cookie", "a=1"}, {"set-cookie", "b=2"},
            {"access-control-allow-origin", "https://site.example"}},
        {}};
    // With a size given, the body is that many letters and no longer the JSON report, so
    // service_saw cannot read such an answer.
    if (auto size = request.header("x-want-size")) {
        answer.body.assign(std::stoul(std::string(*size)), 'a');
        return answer;
    }
    Json names = Json::array();
    for (const auto& [name, value] : request.headers)
        names.push_back(ascii_lower(name));
    // The report carries the request line's method and target, the body and the Host as received;
    // header names are in lower case so that tests can look them up in one spelling.
    answer.body = write_json(Json {{"call", request.method + " " + request.target}, {"body", request.body},
        {"host", header_or(request, "host", "")}, {"headers", names}});
    return answer;
}

// A mock recording into a real loopback service.
class MockForward : public MockFixture {
protected:
    void SetUp() override
    {
        // The mock has to be running first: record below needs the collection id that the base
        // class sets.
        MockFixture::SetUp();
        auto listeners = httpd::bind_loopback(io, 0);
        ASSERT_TRUE(listeners.ok());
        // The handler is run by the io thread started below, not by the test's thread.
        service = httpd::Server::start(io, listeners.release_value(), {},
            [](httpd::Request request, httpd::Responder respond) { respond(service_answer(request)); });
        thread = std::thread([this] { io.run(); });
        // This target ends in a slash while later tests leave it out; in both forms /users/7 must
        // reach the service as /users/7, without a doubled slash.
        record("http://127.0.0.1:" + std::to_string(service->port()) + "/");
    }

    void TearDown() override
    {
        // The order matters: io.stop makes run return, without which join would wait for good, and
        // the join must come before the members are destroyed, since the thread uses io and a
        // thread still joinable at its destruction ends the program. A test may have stopped the
        // service already, so stop has to bear a second call.
        service->stop();
        work.reset();
        io.stop();
        thread.join();
        MockFixture::TearDown();
    }

    // Can be called again while recording is on, to give another target or to name the variable
    // that stands for it in saved addresses.
    void record(const std::string& target, Json variable = nullptr)
    {
        ok("mock_record", {{"collectionId", collection}, {"recording", {{"target", target}, {"variable", variable}}}});
    }

    Json service_saw(const CurlAnswer& answer) { return Json::parse(answer.body); }

    // The count is the total since the test began, so it grows by one with each call. Checking it
    // for equality also catches a call that was logged twice.
    Json last_entry(std::size_t count)
    {
        auto entries = wait_for_entries(count);
        EXPECT_EQ(entries.size(), count);
        return entries.empty() ? Json() : entries.back();
    }

    boost::asio::io_context io;
    // Keeps run from returning while there is nothing to do, so the thread stays ready between
    // calls.
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work {
        boost::asio::make_work_guard(io)};
    std::thread thread;
    std::shared_ptr<httpd::Server> service;
};

TEST(MockForwardHeaders, GroupsARepeatedNameAtItsFirstPlaceAndDropsTheMocksOwn)
{
    httpd::Request request;
    request.headers = {{"Accept", "a/1"}, {"Host", "127.0.0.1"}, {"X-Trace", "1"}, {"accept", "a/2"},
        {"X-Mock-Response-Code", "201"}, {"X-TRACE", "2"}, {"Cookie", "k=v"}};
    std::vector<std::pair<std::string, std::string>> sent;
    for (auto& pair : mock::forwarded_request_headers(request))
        sent.emplace_back(pair.key, pair.value);
    // Accept stands first, so its second value moves up to it; X-Trace follows with 1 and 2, then
    // the cookie. Host and the mock's control header are gone, and the names are in lower case.
    EXPECT_EQ(sent,
        (std::vector<std::pair<std::string, std::string>> {
            {"accept", "a/1"}, {"accept", "a/2"}, {"x-trace", "1"}, {"x-trace", "2"}, {"cookie", "k=v"}}));
}

TEST_F(MockForward, PassesCallsOnToTheServiceWhileRecording)
{
    // The delay header is one of the mock's own, yet it does not turn the call over to the
    // examples as a code header does: the call is still forwarded, without that header.
    auto answer = get(
        "/users/7?x=1", "-X PUT -H 'Authorization: Bearer t' -H 'x-mock-response-delay: 0' --data-binary 'abc'");
    EXPECT_EQ(answer.status, 200);
    auto seen = service_saw(answer);
    EXPECT_EQ(seen["call"], "PUT /users/7?x=1");
    EXPECT_EQ(seen["body"], "abc");
    // The service must be addressed by its own host and port; passing on the Host that curl sent
    // would name the mock's port.
    EXPECT_EQ(seen["host"], "127.0.0.1:" + std::to_string(service->port()));
    auto names = seen["headers"];
    auto has = [&](const char* name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    EXPECT_TRUE(has("authorization")) << names;
    EXPECT_FALSE(has("x-mock-response-delay")) << names;
    EXPECT_TRUE(answer.has_header("x-service: real")) << answer.headers;
    EXPECT_TRUE(answer.has_header("set-cookie: a=1") && answer.has_header("set-cookie: b=2")) << answer.headers;
    // The service allows another site here. Its line must be replaced, not joined, as browsers
    // reject an answer with two allow-origin values.
    EXPECT_TRUE(answer.has_header("access-control-allow-origin: *")) << answer.headers;
    EXPECT_EQ(answer.headers.find("site.example"), std::string::npos) << answer.headers;

    // The control headers and HEAD stay with the examples.
    EXPECT_EQ(get("/users/7", "-H 'x-mock-response-code: 200'").body, R"({"id": 7, "name": "Ann"})");
    EXPECT_EQ(get("/users/7", "-I").status, 200);
    auto entries = wait_for_entries(3);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]["live"], true);
    // An entry has "live" just when the service answered; this one was served from an example.
    EXPECT_FALSE(entries[1].contains("live"));
}

TEST_F(MockForward, AnswersFromTheExamplesWhenTheServiceIsGone)
{
    // A stopped server's port: its listener must not live on in a child process.
    service->stop();
    // This path has an example to fall back on, so the caller sees a normal answer and the failure
    // shows in the entry's note. The path further down has none, and there the failure becomes a
    // 502 whose error text is also the note.
    auto answer = get("/users/7");
    EXPECT_EQ(answer.body, R"({"id": 7, "name": "Ann"})");
    auto entry = last_entry(1);
    EXPECT_FALSE(entry.contains("live"));
    EXPECT_EQ(entry["example"], "One user");
    EXPECT_TRUE(entry.value("note", "").starts_with("The service did not answer (")) << entry;

    auto unknown = get("/nothing/here");
    EXPECT_EQ(unknown.status, 502);
    auto error = Json::parse(unknown.body)["error"].get<std::string>();
    EXPECT_TRUE(error.starts_with("The service did not answer: ")) << error;
    EXPECT_EQ(last_entry(2)["note"], error);
}

TEST_F(MockForward, RecordsNewCallsIntoTheRecordedRequestsFolder)
{
    record("http://127.0.0.1:" + std::to_string(service->port()), "baseUrl");
    EXPECT_EQ(get("/orders/42?status=open").status, 200);
    auto first = last_entry(1);
    EXPECT_EQ(first["saved"], "new");
    // The new request is named after the path alone, while the example's name keeps the query.
    EXPECT_EQ(first["request"], "/orders/42");
    EXPECT_EQ(first["example"], "/orders/42?status=open");
    EXPECT_EQ(first["examples"], 1);
    // The folder comes before the request that names it as its parent.
    ASSERT_EQ(first["created"].size(), 2u);
    const auto& folder = first["created"][0];
    EXPECT_EQ(folder["name"], "Recorded requests");
    EXPECT_EQ(folder["kind"], "folder");
    EXPECT_TRUE(folder["parentId"].is_null() && folder["method"].is_null() && folder["url"].is_null());
    const auto& request = first["created"][1];
    EXPECT_EQ(request["parentId"], folder["id"]);
    // The service's address is replaced by the variable given to record, so the saved request
    // follows the variable when its value changes.
    EXPECT_EQ(request["url"], "{{baseUrl}}/orders/42?status=open");
    EXPECT_TRUE(request["auth"].is_null() && request["scripts"].is_null());
    // Pins the number of members, so that one added to or lost from the created item is noticed
    // here.
    EXPECT_EQ(request.size(), 10u);

    // The same call again replaces its example; another status adds one.
    get("/orders/42?status=open");
    auto again = last_entry(2);
    EXPECT_EQ(again["saved"], "updated");
    EXPECT_FALSE(again.contains("created"));
    EXPECT_EQ(again["examples"], 1);
    get("/orders/42?status=open", "-H 'x-want-status: 404'");
    auto missing = last_entry(3);
    EXPECT_EQ(missing["saved"], "new");
    EXPECT_EQ(missing["examples"], 2);

    // Found in the collection afterwards: the mock answers the call by itself.
    auto request_id = request["id"].get<std::string>();
    EXPECT_EQ(count("items WHERE collection_id = '" + collection + "' AND name = 'Recorded requests'"), 1);
    EXPECT_EQ(
        count("examples WHERE item_id = '" + request_id + "' AND json_extract(data, '$._larkspire_recorded') = 1"), 2);
    // The example keeps its own copy of the request, and the address in it must use the variable
    // as well.
    EXPECT_EQ(scalar_text("SELECT json_extract(data, '$.originalRequest.url.raw') FROM examples WHERE item_id = '" +
                  request_id + "' ORDER BY sort LIMIT 1"),
        "{{baseUrl}}/orders/42?status=open");
    // With recording off, the call is answered from what was saved. The code header picks the
    // example of the third call, whose body is the report the service gave then.
    ok("mock_record", {{"collectionId", collection}, {"recording", nullptr}});
    auto served = get("/orders/42?status=open", "-H 'x-mock-response-code: 404'");
    EXPECT_EQ(served.status, 404);
    EXPECT_EQ(service_saw(served)["call"], "GET /orders/42?status=open");
    EXPECT_EQ(last_entry(4)["request"], "/orders/42");
}

TEST_F(MockForward, RecordsIntoTheSavedRequestOfTheCall)
{
    record("http://127.0.0.1:" + std::to_string(service->port()), "baseUrl");
    // Taken before the call, so that an equal count afterwards shows that no request or folder was
    // added.
    auto items = count("items");
    get("/users/9", "-H 'x-want-status: 200'");
    auto entry = last_entry(1);
    EXPECT_EQ(entry["request"], "User");
    EXPECT_EQ(entry["saved"], "new");
    EXPECT_FALSE(entry.contains("created"));
    // The call to /users/9 fits the saved request by its path variable. That request had two
    // examples, and the recorded one makes three.
    EXPECT_EQ(entry["examples"], 3);
    EXPECT_EQ(count("items"), items);
    // A hand-written example with the same request line is never replaced.
    EXPECT_EQ(count("examples WHERE json_extract(data, '$._larkspire_recorded') = 1"), 1);
}

TEST_F(MockForward, LeavesAnswersThatCannotBeKeptUnrecorded)
{
    struct Case {
        std::string headers;
        std::string note; // empty: recorded
    };
    // The limit is 2 * 1024 * 1024 = 2097152 bytes and is itself still allowed; one byte more is
    // not. An empty text answer is recorded too.
    const std::vector<Case> cases = {
        {"-H 'x-want-size: 2097152' -H 'x-want-type: text/plain'", ""},
        {"-H 'x-want-size: 2097153' -H 'x-want-type: text/plain'", "Not recorded: the answer is larger than 2 MB."},
        {"-H 'x-want-size: 8' -H 'x-want-type: image/png'", "Not recorded: the answer is not text."},
        {"-H 'x-want-size: 0' -H 'x-want-type: text/plain'", ""},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].headers);
        // Each row has its own path, /blob0, /blob1 and so on, so that a recorded answer counts as
        // new and not as an update of an earlier row.
        auto answer = get("/blob" + std::to_string(i), cases[i].headers);
        EXPECT_EQ(answer.status, 200);
        auto entry = last_entry(i + 1);
        EXPECT_EQ(entry["live"], true);
        if (cases[i].note.empty()) {
            EXPECT_EQ(entry["saved"], "new") << entry;
        } else {
            EXPECT_EQ(entry["note"], cases[i].note);
            EXPECT_FALSE(entry.contains("saved"));
            // A refused answer must not leave an empty request behind.
            EXPECT_EQ(count("items WHERE name = '/blob" + std::to_string(i) + "'"), 0);
        }
    }
}

// The database may not grow, as on a full disk: the call is answered, and its entry says it was not recorded.
TEST_F(MockForward, SaysSoWhenAFullDiskKeepsTheAnswerFromBeingRecorded)
{
    {
        // The guard lives just in this block, so the database is free again when the mock handles
        // the call below.
        auto guard = app.db()->lock();
        auto& connection = guard.value().connection();
        auto pages = db::Statement::prepare(connection, "PRAGMA page_count");
        ASSERT_TRUE(pages.value().step().ok());
        // Sets the limit to the pages already in use. SQLite then fails a write that needs another
        // page with the same error as a full disk, and the 200000 bytes below are meant to need
        // some.
        ASSERT_TRUE(connection.exec("PRAGMA max_page_count = " + std::to_string(pages.value().int64(0))).ok());
    }
    auto answer = get("/large", "-H 'x-want-size: 200000' -H 'x-want-type: text/plain'");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body.size(), 200000u);
    auto entry = last_entry(1);
    EXPECT_EQ(entry["live"], true);
    EXPECT_EQ(entry["note"], "Not recorded: the disk of the data folder is full.");
    EXPECT_FALSE(entry.contains("saved"));
}

TEST_F(MockForward, NamesTheFolderInRussianAndFindsItUnderEitherName)
{
    ok("set_language", {{"lang", "ru"}});
    get("/first");
    EXPECT_EQ(last_entry(1)["created"][0]["name"], "Записанные запросы");
    // The folder now has a Russian name while the application speaks English. The second recording
    // must still find it, so it creates the request alone and the collection keeps one folder.
    ok("set_language", {{"lang", "en"}});
    get("/second");
    EXPECT_FALSE(last_entry(2)["created"].size() > 1);
    EXPECT_EQ(count("items WHERE kind = 'folder' AND parent_id IS NULL AND collection_id = '" + collection + "'"), 1);
}

TEST_F(MockForward, NeverForwardsToAMockServerThatStartedOnTheTargetLater)
{
    // A port free when recording began, then taken by another mock server.
    std::uint16_t later = 0;
    {
        // The system picks a free port for the holder, and leaving the block closes it, so that
        // the other mock server can take that port later.
        boost::asio::io_context probe;
        boost::asio::ip::tcp::acceptor holder(probe, {boost::asio::ip::address_v4::loopback(), 0});
        later = holder.local_endpoint().port();
    }
    // Each spelling of this computer's address is accepted while nothing listens on the port. The
    // last one, [::1], is the target in force when the call is made.
    for (const std::string host : {"0.0.0.0", "[::ffff:127.0.0.1]", "localhost", "[::1]"}) {
        SCOPED_TRACE(host);
        record("http://" + host + ":" + std::to_string(later));
    }
    auto other = ok("create_collection", {{"name", "Other"}, {"data", nullptr}})["id"].get<std::string>();
    ok("mock_start", {{"collectionId", other}, {"port", later}, {"delay", nullptr}, {"onEvent", nullptr}});
    // The target was fine when recording began, so the check has to be made again at the call.
    // Without it, one mock server would forward to another.
    auto answer = get("/users/7");
    EXPECT_EQ(answer.body, R"({"id": 7, "name": "Ann"})");
    auto entry = last_entry(1);
    EXPECT_FALSE(entry.contains("live"));
    EXPECT_NE(entry.value("note", "").find("This is the address of the mock server itself"), std::string::npos)
        << entry;
}

TEST_F(MockForward, RefusesCallsThatABrowserMadeForAWebPage)
{
    struct Case {
        std::string headers;
        int status;
    };
    // A call passes when it has no Origin and its Sec-Fetch-Site is missing or "none". Even
    // same-origin is refused, the value is compared without regard to case, and an Origin refuses
    // the call although the fetch metadata says "none".
    const std::vector<Case> cases = {
        // An <img> on another site: no Origin, only the fetch metadata.
        {"-H 'Sec-Fetch-Site: cross-site' -H 'Sec-Fetch-Mode: no-cors' -H 'Sec-Fetch-Dest: image'", 403},
        {"-H 'Sec-Fetch-Site: same-site' -H 'Sec-Fetch-Mode: navigate'", 403},
        {"-H 'Sec-Fetch-Site: same-origin'", 403},
        {"-H 'Sec-Fetch-Site: CROSS-SITE'", 403},
        {"-H 'Origin: https://evil.example' -H 'Sec-Fetch-Site: none'", 403},
        {"-H 'Origin: null'", 403},
        // Typed into the address bar, or not from a browser at all.
        {"-H 'Sec-Fetch-Site: none' -H 'Sec-Fetch-Mode: navigate'", 200},
        {"", 200},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].headers);
        auto answer = get("/admin/delete?id=" + std::to_string(i), cases[i].headers);
        EXPECT_EQ(answer.status, cases[i].status);
        auto entry = last_entry(i + 1);
        // A refused call is still logged, but without "live", which shows that the service did not
        // answer it.
        EXPECT_EQ(entry.contains("live"), cases[i].status == 200) << entry;
        if (cases[i].status == 403) {
            EXPECT_EQ(entry["note"], "Calls from a web page are refused while the mock server forwards or records.");
        }
    }
    // The last two rows get through with different queries, id=6 and id=7, and share one request;
    // the six refused ones leave nothing behind.
    EXPECT_EQ(count("items WHERE name = '/admin/delete'"), 1);
}

TEST_F(MockForward, SendsOnlyPathsToTheServiceItself)
{
    // Another local server a crafted target could reach as the user.
    std::atomic<int> stolen {0};
    auto listeners = httpd::bind_loopback(io, 0);
    ASSERT_TRUE(listeners.ok());
    // Runs on the same io thread as the service, while the test's thread reads the counter, which
    // is why the counter is atomic.
    auto other = httpd::Server::start(io, listeners.release_value(), {}, [&](httpd::Request, httpd::Responder respond) {
        ++stolen;
        respond(httpd::Answer {200, {}, "stolen"});
    });
    auto other_port = std::to_string(other->port());
    record("http://127.0.0.1:" + std::to_string(service->port()) + "/api");
    const std::vector<std::string> refused = {"@127.0.0.1:" + other_port + "/stolen", ":" + other_port + "/stolen",
        "@localhost:" + other_port, "http://127.0.0.1:" + other_port + "/stolen", "*",
        "/a#@127.0.0.1:" + other_port + "/stolen"};
    for (std::size_t i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE(refused[i]);
        // curl connects to the mock as usual but writes the given text into the request line
        // unchanged, without the tidying it does to an ordinary address.
        auto answer = curl("--request-target '" + refused[i] + "' '" + url("/") + "'");
        EXPECT_EQ(answer.status, 400) << answer.body;
        EXPECT_EQ(last_entry(i + 1)["note"], "Only a call to a path (starting with “/”, without “#”) is forwarded.");
    }
    EXPECT_EQ(stolen.load(), 0);

    // A path, even one that looks like an address, stays on the service under its path.
    for (const auto& [target, seen] : std::vector<std::pair<std::string, std::string>> {
             {"//127.0.0.1:" + other_port + "/x", "GET /api//127.0.0.1:" + other_port + "/x"},
             {"/users/@127.0.0.1:" + other_port + "?q=@x", "GET /api/users/@127.0.0.1:" + other_port + "?q=@x"}}) {
        SCOPED_TRACE(target);
        auto answer = curl("--request-target '" + target + "' '" + url("/") + "'");
        ASSERT_EQ(answer.status, 200) << answer.body;
        // What the service saw is /api followed by the target as it was sent: the doubled slash,
        // the "@" and the query are all kept.
        EXPECT_EQ(service_saw(answer)["call"], seen);
    }
    EXPECT_EQ(stolen.load(), 0);
    // The handler refers to the local counter while the io thread runs on until TearDown, so this
    // server has to stop before the test returns.
    other->stop();
}

} // namespace
} // namespace lk::testing
