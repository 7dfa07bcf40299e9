#include <thread>

#include "httpd/server.h"
#include "mock_fixture.h"

namespace lk::testing {
namespace {

// A mock recording into a real loopback service that tells what it received.
class MockForward : public MockFixture {
protected:
    void SetUp() override
    {
        MockFixture::SetUp();
        auto listeners = httpd::bind_loopback(io, 0);
        ASSERT_TRUE(listeners.ok());
        service = httpd::Server::start(io, listeners.release_value(), {}, [](httpd::Request request, httpd::Responder respond) {
            std::string seen = request.method + " " + request.target + " " + request.body +
                               (request.header("x-mock-response-delay") ? " control" : "") +
                               (request.header("x-token") ? " token" : "");
            respond({201, {{"content-type", "text/plain"}, {"x-service", "real"}}, seen});
        });
        thread = std::thread([this] { io.run(); });
        ok("mock_record", {{"collectionId", collection},
                           {"recording", {{"target", "http://127.0.0.1:" + std::to_string(service->port()) + "/"}}}});
    }

    void TearDown() override
    {
        service->stop();
        work.reset();
        io.stop();
        thread.join();
        MockFixture::TearDown();
    }

    boost::asio::io_context io;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work{
        boost::asio::make_work_guard(io)};
    std::thread thread;
    std::shared_ptr<httpd::Server> service;
};

TEST_F(MockForward, PassesCallsOnToTheServiceWhileRecording)
{
    auto answer = get("/users/7?x=1", "-X PUT -H 'x-token: t' -H 'x-mock-response-delay: 0' --data-binary 'abc'");
    EXPECT_EQ(answer.status, 201);
    EXPECT_EQ(answer.body, "PUT /users/7?x=1 abc token");
    EXPECT_TRUE(answer.has_header("x-service: real")) << answer.headers;
    EXPECT_TRUE(answer.has_header("access-control-allow-origin: *")) << answer.headers;
    // The control headers and HEAD stay with the examples.
    EXPECT_EQ(get("/users/7", "-H 'x-mock-response-code: 200'").body, R"({"id": 7, "name": "Ann"})");
    EXPECT_EQ(get("/users/7", "-I").status, 200);
    auto entries = wait_for_entries(3);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]["live"], true);
    EXPECT_FALSE(entries[1].contains("live"));
}

TEST_F(MockForward, AnswersFromTheExamplesWhenTheServiceIsGone)
{
    // A port that was free a moment ago: nothing answers there.
    std::uint16_t closed = 0;
    {
        boost::asio::io_context probe;
        boost::asio::ip::tcp::acceptor holder(probe, {boost::asio::ip::address_v4::loopback(), 0});
        closed = holder.local_endpoint().port();
    }
    ok("mock_record", {{"collectionId", collection}, {"recording", {{"target", "http://127.0.0.1:" + std::to_string(closed)}}}});
    auto answer = get("/users/7");
    EXPECT_EQ(answer.body, R"({"id": 7, "name": "Ann"})");
    auto entries = wait_for_entries(1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_FALSE(entries[0].contains("live"));
    EXPECT_NE(entries[0].value("note", "").find("The service did not answer"), std::string::npos) << entries[0];
}

} // namespace
} // namespace lk::testing
